// The served page's performance as Lighthouse scores it, as a phone and as
// a desktop, on Debian's chromium: ROUNDS runs of each, every round's score
// and the measures it is made of, and their medians.
//
//   node bench/lighthouse_bench.js PAGE_DIR [ROUNDS]
//
// Not a test: Lighthouse works out what a phone would measure (a processor
// four times slower, a slow network) from what this machine did, so the
// figures move with whatever else it is doing; the load average is printed
// before and after.
'use strict';

const [pageDir, roundsArg = '5', ...extra] = process.argv.slice(2);
const rounds = Number(roundsArg);
if (!pageDir || extra.length || !/^\d+$/.test(roundsArg) || !(rounds > 0)) {
  console.error('usage: node lighthouse_bench.js PAGE_DIR [ROUNDS]   (ROUNDS a positive whole number)');
  process.exit(2);
}
const os = require('os');
const { audit } = require('../tests/web/audits.js');
const { serve } = require('../web/serve.js');

const median = require('./median.js');
// Each measure's audit, and how it is shown.
const measures = {
  FCP: ['first-contentful-paint', (ms) => `${(ms / 1000).toFixed(1)} s`],
  LCP: ['largest-contentful-paint', (ms) => `${(ms / 1000).toFixed(1)} s`],
  TBT: ['total-blocking-time', (ms) => `${Math.round(ms)} ms`],
  CLS: ['cumulative-layout-shift', (v) => `${Number(v.toFixed(3))}`],
  SI: ['speed-index', (ms) => `${(ms / 1000).toFixed(1)} s`],
};
const shown = (score, got) => `${score.toFixed(2)} (` +
  Object.entries(measures).map(([name, [, show]]) => `${name} ${show(got[name])}`).join(', ') + ')';
const load = () => os.loadavg().map((v) => v.toFixed(2)).join(' ');

async function main() {
  const server = await serve(pageDir, 0);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const forms = { phone: 'mobile', desktop: 'desktop' };
  const scores = { phone: [], desktop: [] };
  const got = { phone: {}, desktop: {} };
  console.log(`load average before: ${load()} (${os.cpus().length} cores)`);
  try {
    for (let round = 1; round <= rounds; round++) {
      const line = [];
      for (const [form, formFactor] of Object.entries(forms)) {
        const report = await audit(url, formFactor, { onlyCategories: ['performance'] });
        if (report.runtimeError) throw new Error(`${form}: ${report.runtimeError.message}`);
        const these = Object.fromEntries(Object.entries(measures).map(([name, [id]]) => [name, report.audits[id].numericValue]));
        scores[form].push(report.categories.performance.score);
        for (const [name, value] of Object.entries(these)) (got[form][name] ||= []).push(value);
        line.push(`${form} ${shown(report.categories.performance.score, these)}`);
      }
      console.log(`round ${round}: ${line.join(', ')}`);
    }
  } finally {
    server.close();
  }
  console.log(`load average after: ${load()}`);
  console.log('median: ' + Object.keys(forms).map((form) => `${form} ${shown(median(scores[form]),
    Object.fromEntries(Object.entries(got[form]).map(([name, v]) => [name, median(v)])))}`).join(', '));
}

main().catch((err) => {
  console.error(`lighthouse_bench.js: ${err.stack || err}`);
  process.exit(1);
});
