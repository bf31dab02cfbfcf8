// The files the program saved, kept in the browser (IndexedDB) so that a
// reload or a later visit lists them again: put, remove, and all of them
// in the order they were first saved. Where the browser keeps nothing (a
// private window, storage refused) the page works on without: every call
// still resolves, and the list lasts the visit.
(function () {
    'use strict';

    const Database = 'appgen', Files = 'files';
    let opened = null;

    function open() {
        if (opened) return opened;
        opened = new Promise((resolve, reject) => {
            if (!window.indexedDB) {
                reject(new Error('no IndexedDB'));
                return;
            }
            const request = indexedDB.open(Database, 1);
            request.onupgradeneeded = () => request.result.createObjectStore(Files, {keyPath: 'name'});
            request.onsuccess = () => resolve(request.result);
            request.onerror = () => reject(request.error);
        });
        return opened;
    }

    // One request in its own transaction; its result, or `otherwise` when
    // the browser keeps nothing.
    function request(mode, make, otherwise) {
        return open().then(db => new Promise((resolve, reject) => {
            const transaction = db.transaction(Files, mode);
            const asked = make(transaction.objectStore(Files));
            transaction.oncomplete = () => resolve(asked.result);
            transaction.onerror = () => reject(transaction.error);
            transaction.onabort = () => reject(transaction.error);
        })).catch(() => otherwise);
    }

    // Files saved before the order was counted have only the time of their
    // first save: they came before every counted one.
    function before(a, b) {
        const counted = (a.order !== undefined) - (b.order !== undefined);
        if (counted) return counted;
        if (a.order !== undefined) return a.order - b.order;
        return a.first - b.first || (a.name < b.name ? -1 : a.name > b.name ? 1 : 0);
    }

    Module.appgenStore = {
        // One transaction reads what is kept and writes the file, so two saves
        // in the same millisecond, or of one name at once, still each take
        // their own place in the order: a file saved again keeps its place, a
        // new one goes after every other.
        put(name, bytes) {
            return request('readwrite', store => {
                const kept = store.getAll();
                kept.onsuccess = () => {
                    const files = kept.result;
                    const old = files.find(file => file.name === name);
                    const last = files.reduce((most, file) => Math.max(most, file.order ?? -1), -1);
                    store.put({name, bytes: bytes.slice(),
                               order: old ? old.order : last + 1,
                               first: old ? old.first : Date.now(), saved: Date.now()});
                };
                return kept;
            }, undefined).then(() => undefined);
        },
        remove(name) {
            return request('readwrite', store => store.delete(name), undefined);
        },
        all() {
            return request('readonly', store => store.getAll(), []).then(files => (files || []).sort(before));
        },
    };
})();
