// Lighthouse's figures of the web build: the site served by tools/serve-web.py on
// 127.0.0.1 (https, with the server's own certificate taken by the browser), Debian's
// chromium headless, Lighthouse's mobile defaults (a mid-range phone's screen, its CPU at a
// quarter of this machine's, a slow 4G network, all simulated from one unthrottled load).
// Prints the performance, accessibility and best-practices scores, the main metrics and
// every audit that did not pass; the whole report of the last run goes to
// build/web-tests/lighthouse.json, its trace to build/web-tests/lighthouse-trace.json. A
// bench, not a test: nothing fails on a low score.
// Usage: node tests/web/lighthouse.mjs [--runs N] [--json]
import { spawn } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import readline from 'node:readline';

import lighthouse from 'lighthouse';

import { OUT, ROOT, SITE, launchBrowser } from './harness.mjs';

function option(name, fallback) {
  const i = process.argv.indexOf(name);
  return i >= 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
}
const RUNS = Math.min(20, Math.max(1, Number(option('--runs', 1)) || 1));
const JSON_OUT = process.argv.includes('--json');
const CATEGORIES = ['performance', 'accessibility', 'best-practices'];
const METRICS = [
  ['first-contentful-paint', 'FCP'],
  ['largest-contentful-paint', 'LCP'],
  ['total-blocking-time', 'TBT'],
  ['interactive', 'TTI'],
  ['speed-index', 'Speed Index'],
  ['cumulative-layout-shift', 'CLS'],
];

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

// tools/serve-web.py on a free port of 127.0.0.1; resolves once it names its address.
function startServer() {
  if (!fs.existsSync(path.join(SITE, 'index.html'))) {
    throw new Error(`${SITE} holds no index.html: run cmake --preset web && cmake --build --preset web`);
  }
  const server = spawn('python3', [path.join(ROOT, 'tools', 'serve-web.py'), '--bind', '127.0.0.1', '--port', '0', '--site', SITE], {
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  const output = [];
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => fail(new Error('tools/serve-web.py named no address within 30 s')), 30000);
    const fail = (error) => {
      clearTimeout(timer);
      server.kill();
      reject(new Error(`${error.message}\n${output.join('\n')}`));
    };
    for (const stream of [server.stdout, server.stderr]) {
      readline.createInterface({ input: stream }).on('line', (line) => {
        output.push(line);
        const found = /https:\/\/(?:127\.0\.0\.1|localhost):(\d+)\//.exec(line);
        if (found) {
          clearTimeout(timer);
          resolve({ port: Number(found[1]), close: () => server.kill() });
        }
      });
    }
    server.on('error', fail);
    server.on('exit', (code) => fail(new Error(`tools/serve-web.py ended (exit ${code})`)));
  });
}

// The browser takes the server's certificate as it is (by its key), so the page is a
// secure page as on a phone that trusts the local authority: no warning interstitial, and
// the service worker registers.
function certificateFlag() {
  const pem = fs.readFileSync(path.join(ROOT, 'build', 'web', 'cert', 'server.pem'), 'utf8');
  const spki = new crypto.X509Certificate(pem).publicKey.export({ type: 'spki', format: 'der' });
  return `--ignore-certificate-errors-spki-list=${crypto.createHash('sha256').update(spki).digest('base64')}`;
}

async function runOnce(url) {
  // A fresh profile each run: a first visit, nothing kept by the service worker.
  const browser = await launchBrowser({ args: [certificateFlag()] });
  try {
    const port = Number(new URL(browser.wsEndpoint()).port);
    const result = await lighthouse(url, { port, output: 'json', logLevel: 'error', onlyCategories: CATEGORIES });
    if (!result || !result.lhr) throw new Error('Lighthouse gave no report');
    if (result.lhr.runtimeError) throw new Error(`Lighthouse: ${result.lhr.runtimeError.code}: ${result.lhr.runtimeError.message}`);
    return { lhr: result.lhr, trace: result.artifacts?.Trace || null };
  } finally {
    await browser.close();
  }
}

// What did not pass: each scored audit under 1 (0.9 for the metrics, which score on a
// curve), by category.
function failing(lhr) {
  const out = [];
  for (const id of CATEGORIES) {
    const category = lhr.categories[id];
    for (const ref of category.auditRefs) {
      const audit = lhr.audits[ref.id];
      if (!audit || audit.score === null || ['notApplicable', 'manual', 'informative'].includes(audit.scoreDisplayMode)) continue;
      const passing = ref.group === 'metrics' ? audit.score >= 0.9 : audit.score >= 1;
      if (!passing) out.push({ category: id, id: ref.id, title: audit.title, score: audit.score, weight: ref.weight, shown: audit.displayValue || '' });
    }
  }
  return out;
}

function summary(lhr) {
  return {
    scores: Object.fromEntries(CATEGORIES.map((id) => [id, lhr.categories[id].score])),
    metrics: Object.fromEntries(METRICS.map(([id, name]) => [name, { value: lhr.audits[id].numericValue, shown: lhr.audits[id].displayValue, score: lhr.audits[id].score }])),
    failing: failing(lhr),
    warnings: lhr.runWarnings,
  };
}

async function main() {
  const server = await startServer();
  try {
    const url = `https://127.0.0.1:${server.port}/`;
    const runs = [];
    let last = null;
    let trace = null;
    for (let i = 0; i < RUNS; i++) {
      ({ lhr: last, trace } = await runOnce(url));
      runs.push(summary(last));
    }
    fs.mkdirSync(OUT, { recursive: true });
    fs.writeFileSync(path.join(OUT, 'lighthouse.json'), JSON.stringify(last, null, 1));
    // The page load's trace beside the report (DevTools' performance panel opens it): what
    // the long tasks did.
    if (trace) fs.writeFileSync(path.join(OUT, 'lighthouse-trace.json'), JSON.stringify(trace));
    const medians = {
      scores: Object.fromEntries(CATEGORIES.map((id) => [id, median(runs.map((r) => r.scores[id]))])),
      metrics: Object.fromEntries(METRICS.map(([, name]) => [name, median(runs.map((r) => r.metrics[name].value))])),
    };
    if (JSON_OUT) {
      console.log(JSON.stringify({ url, lighthouse: last.lighthouseVersion, chromium: last.environment.hostUserAgent, runs, medians }, null, 2));
      return;
    }
    console.log(`Lighthouse ${last.lighthouseVersion}, mobile defaults, ${url} (${RUNS} run${RUNS > 1 ? 's' : ''}${RUNS > 1 ? ', medians' : ''}):`);
    for (const id of CATEGORIES) console.log(`  ${id.padEnd(16)} ${medians.scores[id].toFixed(2)}`);
    console.log('Metrics:');
    for (const [id, name] of METRICS) {
      const value = medians.metrics[name];
      const shown = id === 'cumulative-layout-shift' ? value.toFixed(3) : `${(value / 1000).toFixed(2)} s`;
      console.log(`  ${name.padEnd(12)} ${shown.padStart(9)}  (last run: ${last.audits[id].displayValue}, score ${last.audits[id].score})`);
    }
    const fails = runs[runs.length - 1].failing;
    console.log(fails.length === 0 ? 'Audits not passed (last run): none' : 'Audits not passed (last run):');
    for (const f of fails) console.log(`  ${f.category.padEnd(15)} ${f.id.padEnd(34)} ${String(f.score).padStart(5)}  ${f.title}${f.shown ? ` (${f.shown})` : ''}${f.weight === 0 ? ' [not in the score]' : ''}`);
    for (const w of last.runWarnings) console.log(`Warning: ${w}`);
    console.log(`Report: ${path.relative(process.cwd(), path.join(OUT, 'lighthouse.json'))}`);
  } finally {
    server.close();
  }
}

main().catch((error) => {
  console.error(`lighthouse: ${error.stack || error}`);
  process.exit(1);
});
