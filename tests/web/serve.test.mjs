// tools/serve-web.py, the https server for phones: its certificates verify for localhost
// against its own authority, which vouches for nothing but web servers at local names; its
// keys are private; it serves the site's regular files alone, with the types a browser
// insists on; idle clients cannot keep a phone out; and a second start keeps the
// certificates a phone already trusts.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import https from 'node:https';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { ROOT, SITE } from './harness.mjs';

// Starts the server on a free port of 127.0.0.1; resolves when it prints its address.
function startServer(certs, { site = SITE, args = [] } = {}) {
  const child = spawn('python3', [path.join(ROOT, 'tools', 'serve-web.py'), '--port', '0', '--bind', '127.0.0.1', '--site', site, '--certs', certs, ...args], { stdio: ['ignore', 'pipe', 'pipe'] });
  let out = '';
  let stdout = '';
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`serve-web printed no address within 30 s:\n${out}`)), 30000);
    child.stdout.on('data', (chunk) => {
      out += chunk;
      stdout += chunk;
      const match = /https:\/\/localhost:(\d+)\//.exec(out);
      if (match) {
        clearTimeout(timer);
        resolve({ child, port: Number(match[1]), output: () => out, stdout: () => stdout });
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
// `fresh` makes a new connection rather than one kept alive from an earlier request.
function get(port, pathname, ca, { fresh = false } = {}) {
  return new Promise((resolve, reject) => {
    const agent = fresh ? false : undefined;
    const req = https.get({ host: '127.0.0.1', servername: 'localhost', port, path: pathname, ca, agent, headers: { host: `localhost:${port}` } }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
    });
    req.on('error', reject);
  });
}

function openssl(...args) {
  const result = spawnSync('openssl', args, { encoding: 'utf8' });
  return { ok: result.status === 0, text: `${result.stdout}${result.stderr}` };
}

// A certificate signed by the authority in `certs` with the given extensions (one per
// line of an openssl extension file), as a stolen ca-key.pem would sign it.
function signWithAuthority(certs, work, name, extensions, subject = '/CN=leaf') {
  const key = path.join(work, `${name}.key`);
  const request = path.join(work, `${name}.csr`);
  const ext = path.join(work, `${name}.cnf`);
  const cert = path.join(work, `${name}.pem`);
  fs.writeFileSync(ext, `${extensions.join('\n')}\n`);
  for (const args of [
    ['req', '-new', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:P-256', '-nodes', '-keyout', key, '-out', request, '-subj', subject],
    ['x509', '-req', '-in', request, '-CA', path.join(certs, 'ca.pem'), '-CAkey', path.join(certs, 'ca-key.pem'), '-CAcreateserial', '-days', '1', '-extfile', ext, '-out', cert],
  ]) {
    const made = openssl(...args);
    assert.ok(made.ok, made.text);
  }
  return cert;
}

// Opens `count` TCP connections one after the other and sends nothing on them.
async function idleConnections(port, count) {
  const sockets = [];
  for (let i = 0; i < count; i++) {
    const socket = net.connect({ host: '127.0.0.1', port });
    socket.on('error', () => {});
    socket.gone = new Promise((resolve) => socket.once('close', resolve));
    await new Promise((resolve) => socket.once('connect', resolve));
    sockets.push(socket);
  }
  return sockets;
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

  test('the authority vouches for web servers at the served names only', () => {
    const work = fs.mkdtempSync(path.join(os.tmpdir(), 'wf-leaves-'));
    try {
      const server = ['basicConstraints=critical,CA:FALSE', 'extendedKeyUsage=serverAuth'];
      const cases = [
        { what: 'the server certificate it made', cert: path.join(certs, 'server.pem'), purposes: ['sslserver'], ok: true },
        { what: 'a server certificate for localhost', ext: [...server, 'subjectAltName=DNS:localhost,IP:127.0.0.1'], purposes: ['sslserver'], ok: true },
        { what: 'a server certificate for a .local name and a private address', ext: [...server, 'subjectAltName=DNS:phone.local,IP:192.168.1.23'], purposes: ['sslserver'], ok: true },
        { what: 'a server certificate for another name', ext: [...server, 'subjectAltName=DNS:example.com'], purposes: ['sslserver', 'any'], fault: /permitted subtree violation/ },
        { what: 'a server certificate for a public address', ext: [...server, 'subjectAltName=IP:8.8.8.8'], purposes: ['sslserver', 'any'], fault: /permitted subtree violation/ },
        { what: 'a served name beside a URI', ext: [...server, 'subjectAltName=DNS:localhost,URI:https://example.com/'], purposes: ['sslserver', 'any'], fault: /subtree violation/ },
        { what: 'an e-mail certificate', ext: ['extendedKeyUsage=emailProtection', 'subjectAltName=email:someone@example.com'], purposes: ['smimesign', 'smimeencrypt'], fault: /error 26 at 1 depth/ },
        { what: 'an e-mail address, whatever the purpose', ext: ['subjectAltName=email:someone@example.com'], purposes: ['any'], fault: /subtree violation/ },
        { what: 'an e-mail address at a local name', ext: ['subjectAltName=email:someone@phone.local'], purposes: ['any'], fault: /subtree violation/ },
        { what: 'an e-mail address in the subject', ext: [...server, 'subjectAltName=DNS:localhost'], subject: '/CN=leaf/emailAddress=someone@example.com', purposes: ['any'], fault: /subtree violation/ },
        { what: 'a client certificate', ext: ['extendedKeyUsage=clientAuth', 'subjectAltName=DNS:localhost'], purposes: ['sslclient'], fault: /error 26 at 1 depth/ },
        { what: 'a certificate without usage limits, as a client or for e-mail', ext: ['subjectAltName=DNS:localhost'], purposes: ['sslclient', 'smimesign'], fault: /error 26 at 1 depth/ },
        { what: 'a code-signing certificate', ext: ['extendedKeyUsage=codeSigning', 'subjectAltName=DNS:localhost'], purposes: ['sslserver', 'sslclient', 'smimesign', 'timestampsign'], fault: /unsuitable certificate purpose/ },
      ];
      cases.forEach((c, i) => {
        const cert = c.cert ?? signWithAuthority(certs, work, `leaf${i}`, c.ext, c.subject);
        for (const purpose of c.purposes) {
          const verified = openssl('verify', '-purpose', purpose, '-CAfile', path.join(certs, 'ca.pem'), cert);
          assert.equal(verified.ok, c.ok === true, `${c.what} (${purpose}): ${verified.text}`);
          if (c.fault) assert.match(verified.text, c.fault, `${c.what} (${purpose})`);
        }
      });
    } finally {
      fs.rmSync(work, { recursive: true, force: true });
    }
  });

  test('the first line names the address it listens on', () => {
    assert.match(server.stdout().split('\n')[0], /^serve-web: listening on 127\.0\.0\.1 port \d+ \(this address only\), serving /);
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

// A site with things planted in it: links out of it (to a secret beside it, to the
// server's own key) and within it, a FIFO, folders with and without index.html.
describe('serve-web on a planted site', () => {
  const SECRET = 'the key of something else';
  let work;
  let site;
  let certs;
  let server;
  let ca;

  before(async () => {
    work = fs.mkdtempSync(path.join(os.tmpdir(), 'wf-planted-'));
    site = path.join(work, 'site');
    certs = path.join(work, 'cert');
    fs.mkdirSync(path.join(site, 'with-index'), { recursive: true });
    fs.mkdirSync(path.join(site, 'no-index'));
    fs.writeFileSync(path.join(site, 'index.html'), '<p>planted</p>');
    fs.writeFileSync(path.join(site, 'with-index', 'index.html'), '<p>inner</p>');
    fs.writeFileSync(path.join(site, 'no-index', 'stories.json'), '{}');
    fs.writeFileSync(path.join(work, 'secret.pem'), SECRET);
    fs.symlinkSync(path.join(work, 'secret.pem'), path.join(site, 'absolute.pem'));
    fs.symlinkSync('../secret.pem', path.join(site, 'relative.pem'));
    fs.symlinkSync(work, path.join(site, 'up'));
    fs.symlinkSync('/etc/passwd', path.join(site, 'passwd'));
    fs.symlinkSync(path.join(certs, 'ca-key.pem'), path.join(site, 'key.pem'));
    fs.symlinkSync('index.html', path.join(site, 'alias.html'));
    assert.equal(spawnSync('mkfifo', [path.join(site, 'pipe')]).status, 0);
    // Long enough that only making room for it lets a request past idle connections.
    server = await startServer(certs, { site, args: ['--max-connections', '4', '--idle-timeout', '600'] });
    ca = fs.readFileSync(path.join(certs, 'ca.pem'));
  });
  after(async () => {
    if (server) await stop(server);
    fs.rmSync(work, { recursive: true, force: true });
  });

  test('links that leave the site are not found; one within it is followed', async () => {
    for (const pathname of ['/absolute.pem', '/relative.pem', '/up/secret.pem', '/passwd', '/key.pem', '/up/cert/ca-key.pem']) {
      const res = await get(server.port, pathname, ca);
      assert.equal(res.status, 404, pathname);
      assert.doesNotMatch(res.body.toString(), /the key of|root:|PRIVATE KEY/, pathname);
    }
    const alias = await get(server.port, '/alias.html', ca);
    assert.equal(alias.status, 200);
    assert.equal(alias.body.toString(), '<p>planted</p>');
  });

  test('a folder is served only through its index.html, never listed', async () => {
    for (const pathname of ['/no-index/', '/no-index', '/index.html/']) {
      const res = await get(server.port, pathname, ca);
      assert.equal(res.status, 404, pathname);
      assert.doesNotMatch(res.body.toString(), /stories\.json|Directory listing/, pathname);
    }
    const moved = await get(server.port, '/with-index?x=1', ca);
    assert.equal(moved.status, 301);
    assert.equal(moved.headers.location, '/with-index/?x=1');
    const inner = await get(server.port, '/with-index/', ca);
    assert.equal(inner.status, 200);
    assert.equal(inner.body.toString(), '<p>inner</p>');
  });

  test('refuses to keep its keys inside the site', () => {
    const inside = path.join(site, 'no-index', 'cert');
    const run = spawnSync('python3', [path.join(ROOT, 'tools', 'serve-web.py'), '--port', '0', '--bind', '127.0.0.1', '--site', site, '--certs', inside], { encoding: 'utf8', timeout: 20000 });
    assert.equal(run.status, 1, run.stdout + run.stderr);
    assert.match(run.stderr, /^serve-web: the certificate folder .*no-index\/cert is inside the site .*: its keys would be served\n$/);
    assert.equal(fs.existsSync(inside), false);
  });

  test('a FIFO is not found, and nothing waits on it', { timeout: 20000 }, async () => {
    assert.equal((await get(server.port, '/pipe', ca)).status, 404);
    assert.equal((await get(server.port, '/', ca)).status, 200);
  });

  test('idle connections beyond the limit do not keep a request out', { timeout: 20000 }, async () => {
    const sockets = await idleConnections(server.port, 12);
    try {
      // The connections kept alive from the tests before are idle too, and closed.
      const page = await get(server.port, '/', ca, { fresh: true });
      assert.equal(page.status, 200);
      assert.equal(page.body.toString(), '<p>planted</p>');
      // Each newcomer closed the connection that had waited longest: the first 12 - 4 for
      // the idle ones, and one more for the request.
      await Promise.all(sockets.slice(0, 9).map((s) => s.gone));
    } finally {
      sockets.forEach((s) => s.destroy());
    }
  });
});

describe('serve-web with an idle timeout', () => {
  test('a connection that sends nothing is closed after it', { timeout: 20000 }, async () => {
    const certs = fs.mkdtempSync(path.join(os.tmpdir(), 'wf-certs-'));
    const server = await startServer(certs, { args: ['--idle-timeout', '0.5'] });
    try {
      const [socket] = await idleConnections(server.port, 1);
      await socket.gone;
      assert.match(server.output(), /closed after 0\.5 s without a request/);
    } finally {
      await stop(server);
      fs.rmSync(certs, { recursive: true, force: true });
    }
  });
});

describe('serve-web with an authority made by an older version', () => {
  test('makes a new one with the limits, and says so in one line', { timeout: 30000 }, async () => {
    const certs = fs.mkdtempSync(path.join(os.tmpdir(), 'wf-old-certs-'));
    const old = openssl('req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:P-256', '-nodes', '-days', '3650',
      '-keyout', path.join(certs, 'ca-key.pem'), '-out', path.join(certs, 'ca.pem'), '-subj', '/CN=Way Fable local CA (old)',
      '-addext', 'basicConstraints=critical,CA:TRUE,pathlen:0', '-addext', 'keyUsage=critical,keyCertSign,cRLSign',
      '-addext', 'nameConstraints=critical,permitted;DNS:localhost,permitted;DNS:.local,permitted;IP:127.0.0.0/255.0.0.0');
    assert.ok(old.ok, old.text);
    const before = fs.readFileSync(path.join(certs, 'ca.pem'));
    let server = await startServer(certs);
    try {
      const lines = server.stdout().split('\n').filter((l) => /certificate authority/.test(l));
      assert.equal(lines.length, 1, server.output());
      assert.match(lines[0], /^serve-web: made a new local certificate authority .*ca\.pem: the old one lacked exclusion of e-mail addresses, exclusion of URIs, limit to TLS servers; install the new ca\.pem on the phone and remove the old one$/);
      const ca = fs.readFileSync(path.join(certs, 'ca.pem'));
      assert.notDeepEqual(ca, before);
      assert.match(openssl('x509', '-in', path.join(certs, 'ca.pem'), '-noout', '-text').text, /Excluded:\s+email:\s+URI:/);
      assert.equal((await get(server.port, '/', ca)).status, 200);
      // The new one is kept.
      await stop(server);
      server = await startServer(certs);
      assert.doesNotMatch(server.output(), /made/);
    } finally {
      await stop(server);
      fs.rmSync(certs, { recursive: true, force: true });
    }
  });
});
