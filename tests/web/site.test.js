// The packed site as tools/web_serve.py (scripts/web.sh --serve) sends it: the compressed copy
// the request accepts, MIME types, cache rules, ETags, and names that are the content's hash.
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { readFileSync, readdirSync } from 'node:fs';
import { request } from 'node:http';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { brotliDecompressSync, gunzipSync } from 'node:zlib';

import { buildFiles, dist, serve } from './harness.js';

let server, url;
before(async () => { ({ server, url } = await serve()); });
after(() => server.close());

const IMMUTABLE = 'public, max-age=31536000, immutable';
const build = buildFiles();

// The bytes as sent (fetch would decode them).
function get(path, headers = {}) {
  return new Promise((ok, fail) => {
    request(url + path, { headers }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => ok({ res: { status: res.statusCode, headers: { get: (h) => res.headers[h] ?? null } }, body: Buffer.concat(chunks) }));
    }).on('error', fail).end();
  });
}

test('each file is sent in the coding asked for, typed and cached by its kind', async () => {
  const cases = [
    // path, accept-encoding, expected coding, type, cache
    ['', 'gzip, deflate, br', 'br', 'text/html; charset=utf-8', 'no-cache'],
    ['index.html', 'gzip', 'gzip', 'text/html; charset=utf-8', 'no-cache'],
    [build.files['swish.wasm'], 'br;q=1, gzip;q=0.5', 'br', 'application/wasm', IMMUTABLE],
    [build.files['swish.wasm'], 'br;q=0, gzip', 'gzip', 'application/wasm', IMMUTABLE],
    [build.files['swish.data'], '', null, 'application/octet-stream', IMMUTABLE],
    [build.files['swish.js'], 'identity', null, 'text/javascript; charset=utf-8', IMMUTABLE],
    ['manifest.webmanifest', 'br', 'br', 'application/manifest+json', 'no-cache'],
    ['sw.js', 'gzip, br', 'br', 'text/javascript; charset=utf-8', 'no-cache'],
  ];
  for (const [path, accept, coding, type, cache] of cases) {
    const { res, body } = await get(path, { 'Accept-Encoding': accept });
    const what = `${path || '/'} with Accept-Encoding "${accept}"`;
    assert.equal(res.status, 200, what);
    assert.equal(res.headers.get('content-encoding'), coding, what);
    assert.equal(res.headers.get('content-type'), type, what);
    assert.equal(res.headers.get('cache-control'), cache, what);
    assert.match(res.headers.get('vary') || '', /Accept-Encoding/, what);
    const raw = readFileSync(join(dist, path || 'index.html'));
    const plain = coding === 'br' ? brotliDecompressSync(body) : coding === 'gzip' ? gunzipSync(body) : body;
    assert.ok(plain.equals(raw), `${what}: the body is the file`);
    if (coding) assert.ok(body.length < raw.length * 0.9, `${what}: compressed`);
  }
});

test('an ETag comes back as 304 without a body, for the coding it was given for', async () => {
  for (const [path, accept] of [['', 'br'], [build.files['swish.wasm'], 'gzip'], ['sw.js', '']]) {
    const first = await get(path, { 'Accept-Encoding': accept });
    const tag = first.res.headers.get('etag');
    assert.match(tag, /^"[0-9a-f]+"$/);
    const again = await get(path, { 'Accept-Encoding': accept, 'If-None-Match': tag });
    assert.equal(again.res.status, 304, `${path || '/'}: not modified`);
    assert.equal(again.body.length, 0);
    const other = await get(path, { 'Accept-Encoding': accept, 'If-None-Match': '"0000"' });
    assert.equal(other.res.status, 200, `${path || '/'}: another tag gets the file`);
  }
  const br = (await get('', { 'Accept-Encoding': 'br' })).res.headers.get('etag');
  const plain = (await get('', {})).res.headers.get('etag');
  assert.notEqual(br, plain, 'each coding has its own tag');
});

test('nothing outside the site is served', async () => {
  for (const path of ['../CMakeLists.txt', '%2e%2e/%2e%2e/README.md', 'nope.js', 'swish.js', build.files['swish.wasm'] + '.br'])
    assert.equal((await get(path)).res.status, 404, path);
});

test('every cached-for-good file is named by its content and the page names them all', () => {
  const page = readFileSync(join(dist, 'index.html'), 'utf8');
  const hashed = readdirSync(dist).filter((f) => /\.[0-9a-f]{10}\.[a-z]+$/.test(f));
  assert.ok(hashed.length >= 7, `hashed files: ${hashed}`);
  for (const f of hashed) {
    const hash = createHash('sha256').update(readFileSync(join(dist, f))).digest('hex').slice(0, 10);
    assert.equal(f.split('.').at(-2), hash, f);
  }
  for (const f of Object.values(build.files)) assert.ok(page.includes(f), `the page names ${f}`);
  const sw = readFileSync(join(dist, 'sw.js'), 'utf8');
  for (const f of hashed) assert.ok(sw.includes(`"${f}"`), `the service worker keeps ${f}`);
});
