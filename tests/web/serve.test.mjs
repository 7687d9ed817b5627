// tools/serve-web.py, the https server for phones: its certificates verify for localhost
// against its own authority, its keys are private, it serves the site with the types a
// browser insists on, and a second start keeps the certificates a phone already trusts.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import https from 'node:https';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { ROOT, SITE } from './harness.mjs';

// Starts the server on a free port of 127.0.0.1; resolves when it prints its address.
function startServer(certs) {
  const child = spawn('python3', [path.join(ROOT, 'tools', 'serve-web.py'), '--port', '0', '--bind', '127.0.0.1', '--site', SITE, '--certs', certs], { stdio: ['ignore', 'pipe', 'pipe'] });
  let out = '';
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`serve-web printed no address within 30 s:\n${out}`)), 30000);
    child.stdout.on('data', (chunk) => {
      out += chunk;
      const match = /https:\/\/localhost:(\d+)\//.exec(out);
      if (match) {
        clearTimeout(timer);
        resolve({ child, port: Number(match[1]), output: () => out });
      }
    });
    child.stderr.on('data', (chunk) => (out += chunk));
    child.on('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`serve-web exited with ${code}:\n${out}`));
    });
  });
}

function stop(server) {
  return new Promise((resolve) => {
    if (server.child.exitCode !== null) return resolve();
    server.child.once('exit', resolve);
    server.child.kill('SIGINT');
  });
}

// A GET that trusts only the server's own authority, as a phone with it installed does.
function get(port, pathname, ca) {
  return new Promise((resolve, reject) => {
    const req = https.get({ host: '127.0.0.1', servername: 'localhost', port, path: pathname, ca, headers: { host: `localhost:${port}` } }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
    });
    req.on('error', reject);
  });
}

describe('serve-web', () => {
  let certs;
  let server;
  let ca;

  before(async () => {
    certs = fs.mkdtempSync(path.join(os.tmpdir(), 'wf-certs-'));
    server = await startServer(certs);
    ca = fs.readFileSync(path.join(certs, 'ca.pem'));
  });
  after(async () => {
    if (server) await stop(server);
    fs.rmSync(certs, { recursive: true, force: true });
  });

  test('the server certificate verifies for localhost against the local authority', async () => {
    const page = await get(server.port, '/', ca);
    assert.equal(page.status, 200);
    assert.equal(page.headers['content-type'], 'text/html; charset=utf-8');
    assert.equal(page.body.toString(), fs.readFileSync(path.join(SITE, 'index.html'), 'utf8'));
  });

  test('the files come with the types and caching a browser needs', async () => {
    const types = { '/wayfable.wasm': 'application/wasm', '/manifest.webmanifest': 'application/manifest+json', '/sw.js': 'text/javascript', '/loader.js': 'text/javascript', '/icons/icon-192.png': 'image/png' };
    for (const [pathname, type] of Object.entries(types)) {
      const res = await get(server.port, pathname, ca);
      assert.equal(res.status, 200, pathname);
      assert.equal(res.headers['content-type'], type, pathname);
      assert.equal(res.headers['cache-control'], 'no-cache', pathname);
    }
    const wasm = await get(server.port, '/wayfable.wasm', ca);
    assert.equal(wasm.body.length, fs.statSync(path.join(SITE, 'wayfable.wasm')).size);
  });

  test('the authority is offered to phones, never a key; nothing outside the site is served', async () => {
    const offered = await get(server.port, '/ca.pem', ca);
    assert.equal(offered.status, 200);
    assert.deepEqual(offered.body, ca);
    for (const pathname of ['/ca-key.pem', '/server-key.pem', '/../tools/serve-web.py', '/%2e%2e/%2e%2e/README.md']) {
      assert.equal((await get(server.port, pathname, ca)).status, 404, pathname);
    }
    for (const key of ['ca-key.pem', 'server-key.pem']) {
      assert.equal(fs.statSync(path.join(certs, key)).mode & 0o077, 0, `${key} is readable by its owner only`);
    }
  });

  test('a second start keeps the certificates', async () => {
    const before = fs.readFileSync(path.join(certs, 'server.pem'));
    await stop(server);
    server = await startServer(certs);
    assert.doesNotMatch(server.output(), /made/);
    assert.deepEqual(fs.readFileSync(path.join(certs, 'server.pem')), before);
    assert.equal((await get(server.port, '/', ca)).status, 200);
  });
});
