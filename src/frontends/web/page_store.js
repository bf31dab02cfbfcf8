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

    Module.appgenStore = {
        put(name, bytes) {
            return request('readwrite', store => store.get(name), undefined).then(old =>
                request('readwrite', store => store.put({name, bytes: bytes.slice(),
                                                          first: old ? old.first : Date.now(),
                                                          saved: Date.now()}), undefined));
        },
        remove(name) {
            return request('readwrite', store => store.delete(name), undefined);
        },
        all() {
            return request('readonly', store => store.getAll(), []).then(files =>
                (files || []).sort((a, b) => a.first - b.first));
        },
    };
})();
