// The web page in Firefox ESR, driven through WebDriver BiDi by
// puppeteer-core (tools/install-deps --tests puts it beside this file),
// the page served from 127.0.0.1: the start button, the menu as `appgen
// --headless` shows it, a click on a menu entry and on a form's field, a
// field's name said, a member's application typed and saved with F10 with
// the bytes the headless run saves, no sound queued while the output does
// not run, the three files from disk, and no error on the console.
// Without Firefox or puppeteer-core it says why and exits 77 (skipped).
//
//   node firefox_visit.mjs --page DIR --appgen PATH

import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import {after, before, describe, it} from 'node:test';
import {fileURLToPath} from 'node:url';

const Firefox = '/usr/bin/firefox-esr';
const Skipped = 77;
const here = path.dirname(fileURLToPath(import.meta.url));

function option(name) {
    const at = process.argv.indexOf(name);
    return at > 0 ? process.argv[at + 1] : undefined;
}
const pageDir = option('--page'), appgen = option('--appgen');
if (!pageDir || !appgen) {
    console.error('usage: firefox_visit.mjs --page DIR --appgen PATH');
    process.exit(2);
}
if (!fs.existsSync(Firefox)) {
    console.log('skipped: no Firefox ESR at ' + Firefox + ' (tools/install-deps --tests installs firefox-esr)');
    process.exit(Skipped);
}
let puppeteer;
try {
    puppeteer = (await import(path.join(here, 'node_modules', 'puppeteer-core', 'lib', 'esm', 'puppeteer',
                                        'puppeteer-core.js'))).default;
} catch (error) {
    console.log('skipped: no puppeteer-core beside firefox_visit.mjs (tools/install-deps --tests installs it)');
    process.exit(Skipped);
}

const Types = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm'};

// A static server for `dir` on a free port of 127.0.0.1.
function serve(dir) {
    const server = http.createServer((request, response) => {
        const file = path.join(dir, path.normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname)));
        if (!file.startsWith(dir) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
            response.writeHead(404);
            response.end();
            return;
        }
        response.writeHead(200, {'Content-Type': Types[path.extname(file)] || 'application/octet-stream'});
        fs.createReadStream(file).pipe(response);
    });
    return new Promise(resolve => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// The headless run of `script` from power-on: its final page and cursor,
// and the files it saved.
function headless(script) {
    const work = fs.mkdtempSync(path.join(os.tmpdir(), 'appgen-firefox-'));
    try {
        spawnSync(appgen, ['--headless', '--keys', script, '--snap-dir', 'out'], {cwd: work, timeout: 60000});
        const final = JSON.parse(fs.readFileSync(path.join(work, 'out', 'final.json'), 'utf8'));
        const files = {};
        for (const name of fs.readdirSync(work)) {
            if (name !== 'out') files[name] = fs.readFileSync(path.join(work, name));
        }
        return {final, files};
    } finally {
        fs.rmSync(work, {recursive: true, force: true});
    }
}

describe('the page in Firefox ESR', () => {
    let browser, page, server, profile, history = [];
    const errors = [];

    async function waitFor(expression, limitMs = 10000) {
        return page.waitForFunction(expression, {timeout: limitMs, polling: 20});
    }
    // Feeds a key script; resolves once the program waits for input.
    async function feed(script) {
        const refused = await page.evaluate(s => appgen.keys(s).then(() => null, e => String(e)), script);
        assert.equal(refused, null);
    }
    // What was done in the page was `script`: the headless run of all so far.
    async function done(script) {
        await feed('');
        if (script) history.push(script);
        return headless(history.join(' '));
    }
    async function assertSameScreen(expected, what) {
        const cells = Buffer.from(await page.evaluate(() => Array.from(appgen.page()))).toString('hex');
        assert.equal(cells, expected.final.cells, what + ': the cells differ');
        assert.deepEqual(await page.evaluate(() => appgen.cursor()), expected.final.cursor, what + ': the cursor');
    }
    // A click in the middle of cell (col, row), from 1.
    async function clickCell(col, row) {
        const box = await (await page.$('#canvas')).boundingBox();
        const scale = box.width / 720;
        await page.mouse.click(box.x + ((col - 1) * 9 + 4) * scale, box.y + ((row - 1) * 16 + 8) * scale);
    }

    before(async () => {
        server = await serve(path.resolve(pageDir));
        profile = fs.mkdtempSync(path.join(os.tmpdir(), 'appgen-firefox-profile-'));
        browser = await puppeteer.launch({browser: 'firefox', executablePath: Firefox, headless: true,
                                          userDataDir: profile});
        page = await browser.newPage();
        await page.setViewport({width: 1000, height: 700});
        page.on('pageerror', error => errors.push(String(error)));
        page.on('console', message => { if (message.type() === 'error') errors.push(message.text()); });
        await page.goto('http://127.0.0.1:' + server.address().port + '/index.html');
        await page.evaluate(() => {
            window.savedInPage = [];
            appgen.onSaved((name, bytes) => savedInPage.push({name, bytes: Array.from(bytes)}));
        });
    });

    after(async () => {
        if (browser) await browser.close();
        if (server) server.close();
        if (profile) fs.rmSync(profile, {recursive: true, force: true});
    });

    it('starts with its start button and reaches the menu as the headless run shows it', async () => {
        await waitFor(() => appgen.ready());
        await page.click('#begin');
        await waitFor(() => appgen.running());
        await assertSameScreen(await done(''), 'the menu');
    });

    it('chooses the menu entry clicked', async () => {
        await clickCell(30, 18);
        await assertSameScreen(await done('Click:Left@30,18'), 'a click on MEMBER');
    });

    it('makes the field clicked the one edited and says its name', async () => {
        await page.keyboard.type('Blue Fox');
        await done('"Blue Fox"');
        await clickCell(20, 9);
        await assertSameScreen(await done('Click:Left@20,9'), 'a click on the affiliations');
        await waitFor(() => document.getElementById('reader-place').textContent.startsWith(
            'Affiliations. Enter all your current affiliations...'));
    });

    it('saves the application with F10 with the bytes the headless run saves', async () => {
        await page.keyboard.type('ZOR');
        await page.keyboard.press('F10');
        const expected = await done('"ZOR" F10');
        await assertSameScreen(expected, 'the menu after the save');
        const saved = await page.evaluate(() => savedInPage);
        assert.deepEqual(saved.map(file => file.name), ['Blue-mem.zor']);
        assert.deepEqual(Buffer.from(saved[0].bytes), expected.files['Blue-mem.zor']);
    });

    it('queues no sound while the output does not run', async () => {
        const state = await page.evaluate(() => appgen.audioState());
        if (state !== 'running') assert.equal(await page.evaluate(() => appgen.soundSeconds), 0, state);
    });

    it('runs the three files opened from disk', async () => {
        const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'appgen-firefox-disk-'));
        try {
            for (const name of ['index.html', 'appgen.js', 'appgen.wasm']) {
                fs.copyFileSync(path.join(pageDir, name), path.join(folder, name));
            }
            const disk = await browser.newPage();
            await disk.goto('file://' + path.join(folder, 'index.html'));
            await disk.waitForFunction(() => window.appgen && appgen.ready(), {timeout: 20000, polling: 20});
            await disk.close();
        } finally {
            fs.rmSync(folder, {recursive: true, force: true});
        }
    });

    it('logs no error', () => {
        assert.deepEqual(errors, []);
    });
});
