// The page around the program (run before Emscripten's loader, in its
// scope): loading the module (from beside the page, or embedded in the
// one-file form) and saying in words when it fails, the first screen and
// the start gesture, the canvas and its scale, keys and pointer into the
// program (the physical keyboard, the key bar and the phone's own keyboard
// through a text input), Web Audio out (suspended while silent), saved
// files kept in the browser and offered as downloads, the screen's text
// for assistive technology, the end and "start again", and the small API
// window.appgen for tests and embedding. The program calls back through
// Module.appgenPage; the saved files' store is Module.appgenStore
// (page_store.js).
(function () {
    'use strict';

    const Width = 720, Height = 400, Cell_Width = 9, Cell_Height = 16, Mickeys_Per_Cell = 8;
    // The modifier bits appgen_key_down takes.
    const Shift = 1, Ctrl = 2, Alt = 4, Num_Lock = 8;
    // A sound that starts on idle output is put this far ahead, so the
    // program's jitter does not starve it; more than Most_Ahead queued
    // means the output fell behind: start afresh.
    const Lead_Seconds = 0.05, Most_Ahead_Seconds = 1;
    // A silent output is suspended after this long, so an idle page costs
    // the browser no audio thread.
    const Quiet_Before_Suspend_Ms = 1000;
    // A whole-number scale is kept while it fills at least this much of
    // the room a fractional one would.
    const Sharp_Enough = 0.8;
    const Notice_Ms = 8000;
    // The module's size, written in by the build once it is linked.
    const Wasm_Bytes = Number('@APPGEN_WASM_BYTES@') || 0;
    // Samples held while the output wakes up; past this they are dropped,
    // as they are where it never runs (no audio device).
    const Most_Pending_Seconds = 0.5;
    // A paste is typing: at most this many characters of it.
    const Most_Pasted = 2000;
    // Ctrl with these keys is the PC's (Backspace, Tab, Enter, Esc as
    // control characters; the word moves of a form; Ctrl-Break); Ctrl with
    // the other letters, digits and signs is the browser's (find, print,
    // zoom, the address bar), as the program never acts on them.
    const Pc_Ctrl_Codes = new Set(['KeyH', 'KeyI', 'KeyM', 'BracketLeft', 'ArrowLeft', 'ArrowRight', 'ArrowUp',
        'ArrowDown', 'Home', 'End', 'PageUp', 'PageDown', 'Insert', 'Delete', 'Backspace', 'Enter', 'Pause',
        'ScrollLock', 'AltLeft', 'ControlLeft', 'ControlRight', 'ShiftLeft', 'ShiftRight', 'NumpadEnter']);
    // The browser's keys the program has no use for.
    const Browser_Codes = new Set(['F11', 'F12']);

    const page = {};
    Module.appgenPage = page;

    let canvas = null, context = null, image = null, typing = null;
    let ready = false, wanted = false, running = false, failed = false;
    let wake = null, timer = null;
    let audio = null, audioNext = 0, audioQuietTimer = null, audioPending = [], audioWaking = false, muted = false;
    let leftAlt = false;
    let mickeys = {x: 0, y: 0};
    let dragCell = null;
    let lastPointer = 'mouse';
    let physicalKeys = false, barWanted = null;
    let readingTimer = null;
    let reading = {menu: '', field: null, prompt: '', label: '', entry: -1, entries: [], words: ''};
    let panelSent = null, panelTypedAt = 0, spokenField = null, spokenWords = '';
    let unsaved = false;
    let noticeTimer = null;
    const buttonsDown = new Set();
    const saved = new Map();  // name -> {bytes, url, item}
    const savedListeners = [];
    let scriptWaiters = [];
    const api = {snaps: [], exitCode: null, firstFrameAt: null, shown: {text: true, cursor: true}, soundSeconds: 0,
                 draws: 0};

    const $ = id => document.getElementById(id);

    // Loading: the module from beside the page (its progress shown), or
    // embedded in the one-file form; a failure said in words.
    Module.instantiateWasm = function (imports, receive) {
        wasmBytes()
            .then(bytes => WebAssembly.instantiate(bytes, imports))
            .then(result => receive(result.instance, result.module))
            .catch(error => showFailure(loadFailure(error)));
        return {};
    };

    function wasmBytes() {
        if (typeof appgenWasm === 'string') {
            const text = atob(appgenWasm);
            const bytes = new Uint8Array(text.length);
            for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
            return Promise.resolve(bytes);
        }
        return fetch('appgen.wasm').then(response => {
            if (!response.ok) throw new Error('the server answered ' + response.status + ' for appgen.wasm');
            if (!response.body) return response.arrayBuffer();
            const reader = response.body.getReader();
            const pieces = [];
            let received = 0;
            const next = () => reader.read().then(({done, value}) => {
                if (done) return new Blob(pieces).arrayBuffer();
                pieces.push(value);
                received += value.length;
                loading(received);
                return next();
            });
            return next();
        });
    }

    function loadFailure(error) {
        if (location.protocol === 'file:') {
            return 'The program could not be loaded: opened from disk, this page cannot read appgen.wasm beside '
                + 'it (Chromium and its kin read a file beside a page only from a web server; Firefox does). '
                + 'Open appgen.html, the one-file form, instead, or serve this folder (see the README) and '
                + 'visit it there.';
        }
        return 'The program could not be loaded (' + (error && error.message ? error.message : error) + '). '
            + 'Publish index.html, appgen.js and appgen.wasm together, or use the one-file form, appgen.html.';
    }

    function showFailure(message) {
        if (failed) return;
        failed = true;
        $('failure').querySelector('p').textContent = message;
        $('failure').hidden = false;
        $('start').hidden = true;
        $('again').hidden = true;
    }

    Module.onAbort = function (what) {
        showFailure(ready ? 'The program stopped: ' + what + '. Reload the page to start it again.'
                          : loadFailure(what));
    };

    // What is loaded of the module, in KB of the whole and on the bar.
    function loading(bytes) {
        const said = document.querySelector('#status span'), bar = document.querySelector('#status progress');
        if (ready || !said) return;
        const total = Wasm_Bytes > 0 ? Wasm_Bytes : 0;
        said.textContent = (wanted || window.appgenEarly ? 'starting as soon as it is loaded\u2026 '
                                                          : 'loading the program\u2026 ')
            + Math.round(bytes / 1024) + (total ? ' KB of ' + Math.round(total / 1024) + ' KB' : ' KB');
        if (bar && total) {
            bar.max = total;
            bar.value = Math.min(bytes, total);
        }
    }

    // The program's wait for input: woken by an event or at the timeout.
    page.wait = function (timeoutMs, wakeUp) {
        wake = wakeUp;
        if (timeoutMs >= 0) timer = setTimeout(wakeNow, timeoutMs);
    };

    function wakeNow() {
        if (timer !== null) clearTimeout(timer);
        timer = null;
        const wakeUp = wake;
        wake = null;
        if (wakeUp) wakeUp();
    }

    // After the event handler is done with the browser's default.
    function wakeSoon() {
        if (wake) queueMicrotask(wakeNow);
    }

    // Lines `first` to `first + lines` of the RGBA picture at `rgba`.
    page.draw = function (rgba, first, lines, textOn, cursorOn) {
        const from = first * Width * 4, to = (first + lines) * Width * 4;
        image.data.set(HEAPU8.subarray(rgba + from, rgba + to), from);
        context.putImageData(image, 0, 0, 0, first, Width, lines);
        api.shown = {text: !!textOn, cursor: !!cursorOn};
        ++api.draws;
        if (api.firstFrameAt === null) {
            api.firstFrameAt = performance.now();
            performance.mark('appgen-first-frame');
        }
        if (readingTimer === null) readingTimer = setTimeout(readScreen, 30);
    };

    // Sound: mono 16-bit samples at `rate`, played in the order they come.
    let audioRate = 44100;
    page.audioOpen = function (rate) {
        audioRate = rate;
        return audio ? 1 : 0;
    };
    page.audioIdle = function () {
        return !audio || audioNext <= audio.currentTime ? 1 : 0;
    };
    // Only a running output takes samples: while it wakes they wait (a
    // little), and where it never runs (no audio device) or the sound is
    // muted nothing is queued.
    page.audioQueue = function (samples) {
        if (!audio || muted) return;
        if (audio.state !== 'running') {
            if (audio.state === 'suspended' && !audioWaking) {
                audioWaking = true;
                audio.resume().catch(() => {}).finally(() => { audioWaking = false; });
            }
            audioPending.push(samples.slice());
            let held = audioPending.reduce((sum, piece) => sum + piece.length, 0);
            while (audioPending.length > 1 && held > Most_Pending_Seconds * audioRate) {
                held -= audioPending.shift().length;
            }
            return;
        }
        play(samples);
    };

    function playPending() {
        if (!audio || audio.state !== 'running') return;
        const pending = audioPending;
        audioPending = [];
        if (!muted) for (const samples of pending) play(samples);
    }

    function play(samples) {
        const buffer = audio.createBuffer(1, samples.length, audioRate);
        const channel = buffer.getChannelData(0);
        for (let i = 0; i < samples.length; ++i) channel[i] = samples[i] / 32768;
        const source = audio.createBufferSource();
        source.buffer = buffer;
        source.connect(audio.destination);
        const now = audio.currentTime;
        if (audioNext < now || audioNext > now + Most_Ahead_Seconds) audioNext = now + Lead_Seconds;
        source.start(audioNext);
        audioNext += buffer.duration;
        api.soundSeconds += buffer.duration;
        suspendWhenQuiet();
    }

    function setMuted(value) {
        muted = value;
        if (muted) audioPending = [];
        $('mute').setAttribute('aria-pressed', muted ? 'true' : 'false');
        $('mute').textContent = muted ? 'Sound off' : 'Mute';
        try {
            localStorage.setItem('appgen-mute', muted ? '1' : '0');
        } catch (error) {
            // No storage: the choice lasts the visit.
        }
    }

    // Once the last sound has played and a second more passed in silence.
    function suspendWhenQuiet() {
        if (audioQuietTimer !== null) clearTimeout(audioQuietTimer);
        const left = Math.max(0, audioNext - audio.currentTime);
        audioQuietTimer = setTimeout(() => {
            audioQuietTimer = null;
            if (audioNext > audio.currentTime) {
                suspendWhenQuiet();
            } else if (audio.state === 'running') {
                audio.suspend().catch(() => {});
            }
        }, left * 1000 + Quiet_Before_Suspend_Ms);
    }

    // A file the program saved: kept in the browser, offered at once as a
    // download, listed, and told in a notice.
    // A board keeps a second application of one name as its own file,
    // NAME~2-SUFFIX and on (the mark before the name's last "-").
    function freeName(name) {
        if (!saved.has(name)) return name;
        let at = name.lastIndexOf('-');
        if (at <= 0) at = name.lastIndexOf('.');
        if (at <= 0) at = name.length;
        for (let n = 2; ; ++n) {
            const numbered = name.slice(0, at) + '~' + n + name.slice(at);
            if (!saved.has(numbered)) return numbered;
        }
    }

    page.fileSaved = function (programName, bytes) {
        const name = freeName(programName);
        listFile(name, bytes, Date.now());
        Module.appgenStore.put(name, bytes);
        const offer = document.createElement('a');
        offer.href = saved.get(name).url;
        offer.download = name;
        offer.click();
        unsaved = false;
        notice('Saved ' + name + ' (' + bytes.length + ' bytes): downloaded, and listed under '
               + '"Saved in this browser".');
        for (const listener of savedListeners) listener(name, bytes.slice());
    };

    function when(time) {
        const at = new Date(time), two = n => String(n).padStart(2, '0');
        return at.getFullYear() + '-' + two(at.getMonth() + 1) + '-' + two(at.getDate()) + ' '
            + two(at.getHours()) + ':' + two(at.getMinutes()) + ':' + two(at.getSeconds());
    }

    function listFile(name, bytes, savedAt) {
        const old = saved.get(name);
        if (old) URL.revokeObjectURL(old.url);
        const url = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
        const item = old ? old.item : document.createElement('li');
        item.textContent = '';
        const link = document.createElement('a');
        link.href = url;
        link.download = name;
        link.textContent = name;
        const remove = document.createElement('button');
        remove.type = 'button';
        remove.textContent = 'delete';
        remove.setAttribute('aria-label', 'delete ' + name);
        remove.addEventListener('click', () => forget(name));
        const stamp = document.createElement('span');
        stamp.className = 'when';
        stamp.textContent = savedAt ? ', saved ' + when(savedAt) : '';
        item.append(link, ' (' + bytes.length + ' bytes', stamp, ')', remove);
        if (!old) $('files').append(item);
        $('saved').hidden = false;
        saved.set(name, {bytes, url, item});
    }

    function forget(name) {
        const file = saved.get(name);
        if (!file) return;
        URL.revokeObjectURL(file.url);
        file.item.remove();
        saved.delete(name);
        Module.appgenStore.remove(name);
        $('saved').hidden = saved.size === 0;
    }

    function notice(text) {
        const box = $('notice');
        box.textContent = text;
        box.hidden = false;
        if (noticeTimer !== null) clearTimeout(noticeTimer);
        noticeTimer = setTimeout(() => { box.hidden = true; noticeTimer = null; }, Notice_Ms);
    }

    page.snap = function () {
        api.snaps.push({cells: api.page(), cursor: api.cursor(), palette: api.palette()});
    };

    page.scriptDone = function () {
        const waiters = scriptWaiters;
        scriptWaiters = [];
        for (const waiter of waiters) waiter.resolve();
    };

    // The screen's text for assistive technology and the phone's panel,
    // read off the PC's screen: on the menu the entry under the bar; in a
    // form the field's plain name, its prompt and its text, said once as
    // the field becomes the one edited, then only what is typed or
    // removed; any other screen (the help, the rules, the news) said as
    // its words; and the whole screen as text to read at leisure.
    function readScreen() {
        readingTimer = null;
        if (!ready) return;
        const lines = UTF8ToString(_appgen_reading()).split('\n');
        const count = Number(lines[6]) || 0;
        const now = {menu: lines[0], field: lines[1] === '1' ? lines[2] : null, prompt: lines[3], label: lines[4],
                     entry: Number(lines[5]), entries: lines.slice(7, 7 + count),
                     words: lines.slice(7 + count).join('\n')};
        if (now.menu && !reading.menu) unsaved = false;
        speak(now);
        if ($('reader-screen').textContent !== now.words) $('reader-screen').textContent = now.words;
        const before = reading;
        reading = now;
        showPanel(before);
    }

    // The reading as the screen is now, even where a draw is not read yet.
    function current() {
        if (readingTimer !== null) {
            clearTimeout(readingTimer);
            readScreen();
        }
        return reading;
    }

    function say(id, text) {
        if ($(id).textContent !== text) $(id).textContent = text;
    }

    function speak(now) {
        if (now.field !== null) {
            // A field is the same one while its name and prompt stay.
            const which = now.label + '\n' + now.prompt;
            if (!spokenField || spokenField.which !== which) {
                const text = now.field === '' ? 'empty' : now.field;
                say('reader-place', (now.label ? now.label + '. ' : '') + now.prompt + ' ' + text);
                say('reader-field', '');
            } else if (now.field !== spokenField.text) {
                say('reader-field', changeSaid(spokenField.text, now.field));
            }
            spokenField = {which, text: now.field};
            spokenWords = '';
            return;
        }
        spokenField = null;
        say('reader-field', '');
        if (now.menu) {
            say('reader-place', now.menu);
            spokenWords = '';
        } else if (now.words !== spokenWords) {
            // The help, the rules, the news, the end: their words once.
            say('reader-place', now.words);
            spokenWords = now.words;
        }
    }

    // What changed in a field's text, as a person hears it: what was typed,
    // or what was removed.
    function changeSaid(old, now) {
        let same = 0;
        while (same < old.length && same < now.length && old[same] === now[same]) ++same;
        let tail = 0;
        while (tail < old.length - same && tail < now.length - same &&
               old[old.length - 1 - tail] === now[now.length - 1 - tail]) ++tail;
        const added = now.slice(same, now.length - tail), removed = old.slice(same, old.length - tail);
        if (added && !removed) return added;
        if (removed && !added) return 'removed ' + removed;
        return now === '' ? 'empty' : now;
    }

    // The panel: the menu's entries as buttons, or the field being edited
    // with its name, its prompt and its text in a box to type in.
    function showPanel(before) {
        const panel = $('panel');
        if (panel.hidden) return;
        const menu = $('panel-menu'), form = $('panel-form');
        menu.hidden = reading.entries.length === 0;
        form.hidden = reading.field === null;
        if (reading.entries.join('\n') !== before.entries.join('\n') || menu.children.length !== reading.entries.length) {
            menu.textContent = '';
            reading.entries.forEach((entry, index) => {
                const button = document.createElement('button');
                button.type = 'button';
                button.textContent = entry;
                button.dataset.entry = String(index);
                menu.append(button);
            });
        }
        Array.from(menu.children).forEach((button, index) => {
            button.setAttribute('aria-current', index === reading.entry ? 'true' : 'false');
        });
        if (reading.field === null) {
            panelSent = null;
            return;
        }
        say('panel-label', reading.label || 'This field');
        say('panel-prompt', reading.prompt);
        const text = $('panel-text');
        const moved = before.field === null || before.label !== reading.label || before.prompt !== reading.prompt;
        // Typed in the box, the program's text follows a moment later: the
        // box is set from the screen when the field changes, or once the
        // typing has settled and the program kept something else.
        if (moved || (reading.field !== panelSent && performance.now() - panelTypedAt > 400)) {
            text.value = reading.field;
            panelSent = reading.field;
        }
    }

    // Strings into the program's memory for a call.
    function withString(text, call) {
        const size = lengthBytesUTF8(text) + 1;
        const at = _malloc(size);
        stringToUTF8(text, at, size);
        try {
            return call(at);
        } finally {
            _free(at);
        }
    }

    function cellAt(event) {
        const box = canvas.getBoundingClientRect();
        const x = (event.clientX - box.left) / box.width * Width;
        const y = (event.clientY - box.top) / box.height * Height;
        return {
            col: Math.min(79, Math.max(0, Math.floor(x / Cell_Width))),
            row: Math.min(24, Math.max(0, Math.floor(y / Cell_Height)))
        };
    }

    function locked() {
        return document.pointerLockElement === canvas;
    }

    function scale() {
        return canvas.getBoundingClientRect().width / Width;
    }

    // The scale the person chose: whole numbers only (sharp), the room
    // filled (fit), or whole numbers where they fill well and the room
    // otherwise (automatic). Portrait, the width alone limits; a fraction
    // keeps the nearest-pixel look while it enlarges and is smoothed where
    // it shrinks, so no line of a letter is dropped.
    function fit() {
        const main = document.querySelector('main'), side = $('side');
        // On its side a phone shows the rest beside the picture, else below.
        const beside = getComputedStyle(main).flexDirection === 'row';
        const below = beside ? 8 : ['keybar', 'nav', 'help'].reduce((sum, id) => {
            const element = id === 'nav' ? document.querySelector('nav') : $(id);
            return sum + (element && !element.hidden ? element.offsetHeight + 8 : 0);
        }, 16);
        const room = beside ? {w: main.clientWidth - Math.max(240, side.offsetWidth) - 24, h: window.innerHeight - 8}
                            : {w: document.documentElement.clientWidth - 16, h: window.innerHeight - below};
        const portrait = room.h > room.w;
        const fill = portrait ? room.w / Width : Math.min(room.w / Width, room.h / Height);
        const whole = Math.floor(fill);
        const mode = $('scale').value;
        let factor = fill;
        if (mode === 'sharp') factor = Math.max(1, whole);
        else if (mode === 'auto' && whole >= 1 && whole >= fill * Sharp_Enough) factor = whole;
        canvas.style.width = Width * factor + 'px';
        canvas.style.height = Height * factor + 'px';
        canvas.classList.toggle('smooth', factor * (window.devicePixelRatio || 1) < 1);
        api.scale = factor;
    }

    function chooseScale() {
        try {
            localStorage.setItem('appgen-scale', $('scale').value);
        } catch (error) {
            // No storage (a private window): the choice lasts the visit.
        }
        fit();
    }

    // The key bar: where no physical keyboard was seen on a touch screen,
    // or when asked for.
    function showBar() {
        const touch = window.matchMedia && window.matchMedia('(pointer: coarse)').matches;
        const shown = barWanted !== null ? barWanted : touch && !physicalKeys;
        $('keybar').hidden = !shown;
        $('panel').hidden = !shown;
        // The panel's box is the one to type in where the panel shows.
        typing.hidden = shown;
        $('keys').setAttribute('aria-pressed', shown ? 'true' : 'false');
        const help = $('help');
        help.textContent = shown
            ? 'On a phone: tap an entry or a field, and type in the box under the screen; '
              + 'Tab and Shift-Tab go between the fields, F10 saves.'
            : 'Click a field to edit it. Ctrl-] takes the keyboard away from the screen (Tab is the program\'s).';
        if (shown && ready) readScreen();
        fit();
    }

    function pressKey(code, key, modifiers) {
        if (!running) return;
        withString(code, c => withString(key, k => _appgen_key_down(c, k, modifiers)));
        withString(code, c => _appgen_key_up(c));
        wakeSoon();
    }

    function typeText(text) {
        for (const character of text) {
            if (character === '\n') pressKey('Enter', 'Enter', 0);
            else pressKey('', character, 0);
            if (current().field !== null) unsaved = true;
        }
    }

    // The phone's own keyboard: its keys come as "Unidentified" key
    // events, and what they type as input events.
    function onBeforeInput(event) {
        if (!running) return;
        switch (event.inputType) {
            case 'insertText':
            case 'insertReplacementText':
                if (event.data) typeText(event.data);
                break;
            case 'insertLineBreak':
            case 'insertParagraph':
                pressKey('Enter', 'Enter', 0);
                break;
            case 'deleteContentBackward':
                pressKey('Backspace', 'Backspace', 0);
                if (current().field !== null) unsaved = true;
                break;
            case 'deleteContentForward':
                pressKey('Delete', 'Delete', 0);
                break;
            default:
                return;  // a composition: taken whole at its input event
        }
        event.preventDefault();
    }

    function onInput(event) {
        if (event.isComposing || !typing.value) return;
        typeText(typing.value);
        typing.value = '';
    }

    function onTypingKeyDown(event) {
        if (event.key === 'Unidentified' || event.key === 'Process' || event.isComposing) return;
        onKeyDown(event);
    }

    // Keys the browser keeps: Meta with anything, Ctrl with a letter, digit
    // or sign the PC does not take, F11 and F12.
    function browsersKey(event) {
        if (event.metaKey || Browser_Codes.has(event.code)) return true;
        return event.ctrlKey && !event.altKey && !Pc_Ctrl_Codes.has(event.code) && !/^F\d+$/.test(event.code);
    }

    // Ctrl-] takes the keyboard away from the screen: Tab is the program's.
    function leavingKey(event) {
        return event.ctrlKey && !event.altKey && event.code === 'BracketRight';
    }

    function onKeyDown(event) {
        if (event.isTrusted && event.code) {
            if (!physicalKeys && barWanted === null && event.key !== 'Unidentified') {
                physicalKeys = true;
                showBar();
            }
        }
        if (leavingKey(event)) {
            event.preventDefault();
            leaveScreen();
            return;
        }
        if (!running) {
            if (!wanted && !failed) start();
            if (!event.ctrlKey && !event.metaKey) event.preventDefault();
            return;
        }
        if (browsersKey(event)) return;
        if (event.code === 'AltLeft') leftAlt = true;
        let modifiers = 0;
        if (event.shiftKey) modifiers |= Shift;
        if (event.ctrlKey) modifiers |= Ctrl;
        if (event.altKey && leftAlt) modifiers |= Alt;
        if (event.getModifierState && event.getModifierState('NumLock')) modifiers |= Num_Lock;
        const taken = withString(event.code, code => withString(event.key, key => _appgen_key_down(code, key, modifiers)));
        if (taken) event.preventDefault();
        if (taken && current().field !== null && (modifiers & (Ctrl | Alt)) === 0 &&
            (event.key.length === 1 || event.key === 'Backspace' || event.key === 'Delete')) {
            unsaved = true;
        }
        wakeSoon();
    }

    function onKeyUp(event) {
        if (event.code === 'AltLeft') leftAlt = false;
        if (!running) return;
        withString(event.code, code => _appgen_key_up(code));
        wakeSoon();
    }

    // To the first control after the screen.
    function leaveScreen() {
        ($('keybar').hidden ? $('lock') : $('keybar').querySelector('button')).focus();
    }

    function focusHint() {
        const inside = document.activeElement === canvas || document.activeElement === typing ||
            document.activeElement === $('panel-text');
        $('hint').hidden = !running || inside;
        $('hint').textContent = lastPointer === 'touch' ? 'tap to type' : 'click to type';
    }

    function pcButton(event) {
        if (event.button === 0) return 0;
        if (event.button === 2) return 1;
        return -1;
    }

    // On a touch screen a tap in a form brings up the phone's keyboard,
    // in the panel's box.
    function focusForTyping() {
        if (lastPointer === 'touch' && reading.field !== null && !$('panel').hidden) $('panel-text').focus();
        else if (lastPointer === 'touch' && reading.field !== null && !$('keybar').hidden) typing.focus();
        else canvas.focus();
    }

    function onMouseDown(event) {
        event.preventDefault();
        if (!running) {
            canvas.focus();
            if (!wanted && !failed) start();
            return;
        }
        focusForTyping();
        const button = pcButton(event);
        if (button < 0) return;
        buttonsDown.add(button);
        const cell = locked() ? {col: -1, row: -1} : cellAt(event);
        dragCell = cell;
        _appgen_mouse_button(button, 1, cell.col, cell.row);
        wakeSoon();
    }

    function onMouseUp(event) {
        const button = pcButton(event);
        if (!running || !buttonsDown.has(button)) return;
        buttonsDown.delete(button);
        _appgen_mouse_button(button, 0, -1, -1);
        wakeSoon();
    }

    // Locked, the pointer is the PC's relative mouse (9 pixels a cell as
    // shown, 8 mickeys); unlocked, only a drag moves it, cell for cell.
    function onMouseMove(event) {
        if (!running) return;
        if (locked()) {
            mickeys.x += event.movementX / scale() * Mickeys_Per_Cell / Cell_Width;
            mickeys.y += event.movementY / scale() * Mickeys_Per_Cell / Cell_Height;
            const dx = Math.trunc(mickeys.x), dy = Math.trunc(mickeys.y);
            mickeys.x -= dx;
            mickeys.y -= dy;
            if (dx || dy) _appgen_mouse_motion(dx, dy);
        } else if (buttonsDown.size > 0) {
            const cell = cellAt(event);
            if (dragCell && cell.col === dragCell.col && cell.row === dragCell.row) return;
            dragCell = cell;
            _appgen_mouse_point(cell.col, cell.row);
        } else {
            return;
        }
        wakeSoon();
    }

    function askPointerLock() {
        if (running && !locked() && canvas.requestPointerLock) canvas.requestPointerLock();
    }

    // The first gesture: sound may start, and so does the program.
    function start() {
        wanted = true;
        performance.mark('appgen-start');
        if (!audio && window.AudioContext) {
            try {
                audio = new AudioContext();
                audio.onstatechange = playPending;
                suspendWhenQuiet();
            } catch (error) {
                audio = null;
            }
        }
        if (ready) {
            $('start').hidden = true;
            run();
        } else {
            document.querySelector('#status span').textContent = 'starting as soon as it is loaded\u2026';
        }
        canvas.focus();
    }

    function run() {
        running = true;
        api.exitCode = null;
        $('again').hidden = true;
        document.querySelector('main').classList.remove('waiting');
        fit();
        focusHint();
        _appgen_page_hidden(document.hidden ? 1 : 0);
        Module.ccall('appgen_run', 'number', [], [], {async: true}).then(code => {
            // Only "start again" starts it again: a key pressed over the
            // credits is not taken for one.
            running = false;
            unsaved = false;
            api.exitCode = code;
            buttonsDown.clear();
            page.scriptDone();
            focusHint();
            $('again').hidden = false;
            // The last screen said in words, and the way to start again.
            readScreen();
            say('reader-place', 'The program has ended. ' + reading.words);
            $('again').querySelector('button').focus();
        });
    }

    // A finger's press counts as it lifts, not at the click a moment (an
    // animation frame) later; the click that follows is the same press.
    // Pressed by the keyboard or a mouse, the click counts.
    let barTouched = null;
    function pressed(event) {
        const button = event.target.closest('button');
        if (!button) return null;
        if (event.type === 'pointerup') {
            if (event.pointerType === 'mouse') return null;
            barTouched = button;
        } else if (barTouched === button) {
            barTouched = null;
            return null;
        }
        return button;
    }

    function onBarPress(event) {
        const button = pressed(event);
        if (!button) return;
        const modifiers = (button.dataset.alt ? Alt : 0) | (button.dataset.shift ? Shift : 0);
        pressKey(button.dataset.code, button.dataset.key, modifiers);
    }

    // An entry of the panel's menu: the bar moved there, then Enter.
    function onEntryPress(event) {
        const button = pressed(event);
        if (!button || reading.entry < 0) return;
        const steps = Number(button.dataset.entry) - reading.entry;
        for (let n = Math.abs(steps); n > 0; --n) {
            pressKey(steps > 0 ? 'ArrowDown' : 'ArrowUp', steps > 0 ? 'ArrowDown' : 'ArrowUp', 0);
        }
        pressKey('Enter', 'Enter', 0);
    }

    // The panel's box holds the field's text: what changed in it goes to
    // the program as keys, from the end of the field (End, Backspaces for
    // what went, then what came).
    function onPanelInput(event) {
        if (event.isComposing || !running || reading.field === null) return;
        const text = $('panel-text').value, old = panelSent !== null ? panelSent : reading.field;
        let same = 0;
        while (same < old.length && same < text.length && old[same] === text[same]) ++same;
        if (same === old.length && same === text.length) return;
        pressKey('End', 'End', 0);
        for (let n = Array.from(old.slice(same)).length; n > 0; --n) pressKey('Backspace', 'Backspace', 0);
        for (const character of text.slice(same)) pressKey('', character, 0);
        panelSent = text;
        panelTypedAt = performance.now();
        unsaved = true;
    }

    function onPanelKeyDown(event) {
        if (event.key === 'Enter' || event.key === 'Tab' || event.key === 'Escape' || /^F\d+$/.test(event.key)) {
            event.preventDefault();
            onKeyDown(event);
        }
    }

    // A paste on the screen is typing, as much of it as a person would type.
    function onPaste(event) {
        if (!running) return;
        const text = event.clipboardData ? event.clipboardData.getData('text') : '';
        event.preventDefault();
        if (!text) return;
        withString(Array.from(text.replace(/\r\n?/g, '\n')).slice(0, Most_Pasted).join(''), at => _appgen_paste(at));
        if (reading.field !== null) unsaved = true;
        wakeSoon();
    }

    function setUp() {
        canvas = $('canvas');
        typing = $('typing');
        context = canvas.getContext('2d', {alpha: false});
        image = context.createImageData(Width, Height);
        canvas.addEventListener('keydown', onKeyDown);
        canvas.addEventListener('keyup', onKeyUp);
        canvas.addEventListener('mousedown', onMouseDown);
        window.addEventListener('mouseup', onMouseUp);
        canvas.addEventListener('mousemove', onMouseMove);
        canvas.addEventListener('dblclick', askPointerLock);
        canvas.addEventListener('contextmenu', event => event.preventDefault());
        canvas.addEventListener('blur', () => { leftAlt = false; });
        document.addEventListener('pointerdown', event => { lastPointer = event.pointerType; }, true);
        document.addEventListener('focusin', focusHint);
        document.addEventListener('focusout', () => setTimeout(focusHint, 0));
        document.addEventListener('keydown', event => {
            if (!wanted && event.target !== canvas && event.target !== typing) onKeyDown(event);
        });
        typing.addEventListener('beforeinput', onBeforeInput);
        typing.addEventListener('input', onInput);
        typing.addEventListener('compositionend', onInput);
        typing.addEventListener('keydown', onTypingKeyDown);
        typing.addEventListener('keyup', onKeyUp);
        const bar = $('keybar');
        // A press on the bar leaves the focus where it is, so the phone's
        // keyboard stays up.
        bar.addEventListener('mousedown', event => {
            if (event.target.closest('button')) event.preventDefault();
        });
        bar.addEventListener('pointerup', onBarPress);
        bar.addEventListener('click', onBarPress);
        const keepFocus = event => {
            if (event.target.closest('button')) event.preventDefault();
        };
        $('panel-keys').addEventListener('mousedown', keepFocus);
        $('panel-keys').addEventListener('pointerup', onBarPress);
        $('panel-keys').addEventListener('click', onBarPress);
        $('panel-menu').addEventListener('pointerup', onEntryPress);
        $('panel-menu').addEventListener('click', onEntryPress);
        $('panel-text').addEventListener('input', onPanelInput);
        $('panel-text').addEventListener('compositionend', onPanelInput);
        $('panel-text').addEventListener('keydown', onPanelKeyDown);
        canvas.addEventListener('paste', onPaste);
        $('begin').addEventListener('click', () => {
            if (!wanted && !failed) start();
        });
        $('mute').addEventListener('click', () => setMuted(!muted));
        $('start').addEventListener('mousedown', event => {
            event.preventDefault();
            if (!wanted && !failed) start();
        });
        $('again').addEventListener('click', () => {
            canvas.focus();
            run();
        });
        $('lock').addEventListener('click', askPointerLock);
        // Full screen is the page's main part: the picture, the keys and the
        // panel to type in.
        $('full').addEventListener('click', () => {
            const main = document.querySelector('main');
            if (main.requestFullscreen) main.requestFullscreen().catch(() => {});
            canvas.focus();
        });
        $('keys').addEventListener('click', () => {
            barWanted = $('keybar').hidden;
            showBar();
        });
        try {
            const chosen = localStorage.getItem('appgen-scale');
            if (chosen) $('scale').value = chosen;
        } catch (error) {
            // No storage: the automatic scale.
        }
        $('scale').addEventListener('change', chooseScale);
        try {
            if (localStorage.getItem('appgen-mute') === '1') setMuted(true);
        } catch (error) {
            // No storage: the sound on.
        }
        window.addEventListener('resize', fit);
        document.addEventListener('fullscreenchange', fit);
        document.addEventListener('visibilitychange', () => {
            if (!ready) return;
            _appgen_page_hidden(document.hidden ? 1 : 0);
            wakeSoon();
        });
        window.addEventListener('beforeunload', event => {
            if (!running || !unsaved) return;
            event.preventDefault();
            event.returnValue = '';
        });
        showBar();
        canvas.focus();
        if (window.appgenEarly && !wanted) start();
        Module.appgenStore.all().then(files => {
            for (const file of files) {
                if (!saved.has(file.name)) listFile(file.name, file.bytes, file.saved);
            }
        });
    }

    Module.onRuntimeInitialized = function () {
        ready = true;
        performance.mark('appgen-ready');
        const status = $('status');
        status.textContent = 'click or press a key to start';
        if (window.appgenEarly && !wanted) start();
        if (wanted) {
            $('start').hidden = true;
            run();
        }
    };

    // For tests and for embedding.
    api.running = () => running;
    api.ready = () => ready;
    api.start = () => { if (!wanted) start(); };
    api.audioState = () => audio ? audio.state : 'none';
    api.unsaved = () => unsaved;
    // Feeds a key script in the headless language; resolves when every
    // token is handed over and the program waits for input (or has ended).
    api.keys = function (script) {
        return new Promise((resolve, reject) => {
            const refused = withString(script, at => _appgen_keys(at));
            if (refused) {
                reject(new Error(UTF8ToString(refused)));
                return;
            }
            scriptWaiters.push({resolve});
            wakeSoon();
        });
    };
    api.page = () => HEAPU8.slice(_appgen_cells(), _appgen_cells() + 4000);
    api.cursor = function () {
        const at = _appgen_cursor() >> 2;
        return {col: HEAP32[at], row: HEAP32[at + 1], start: HEAP32[at + 2], end: HEAP32[at + 3],
                hidden: HEAP32[at + 4] !== 0};
    };
    api.palette = () => HEAPU8.slice(_appgen_palette(), _appgen_palette() + 768);
    api.onSaved = listener => savedListeners.push(listener);
    api.saved = () => Array.from(saved, ([name, file]) => ({name, bytes: file.bytes.slice()}));
    window.appgen = api;

    if (document.readyState === 'loading') {
        document.addEventListener('DOMContentLoaded', setUp);
    } else {
        setUp();
    }
})();
