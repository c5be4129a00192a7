// The served page as the web's own audits see it: Lighthouse, at the version
// web/package-lock.json pins, in Debian's chromium, as a phone and as a
// desktop. What they hold it to here does not move with the machine's load:
// accessibility, best practices and SEO whole; no layout shift; no
// deprecated API; fit for the back/forward cache; text and WebAssembly sent
// compressed, the scripts minified, and no loader code it never runs that
// is worth the name. The performance score, which does move, is measured
// by the benchmark (bench/lighthouse_bench.js).
'use strict';
const { pathToFileURL } = require('url');
const { launchChromium } = require('./browser.js');

// Lighthouse is an ES module, which import() finds by its file: not through
// NODE_PATH, where the test's drivers are installed.
async function loadLighthouse() {
  return import(pathToFileURL(require.resolve('lighthouse')).href);
}

// The report of one Lighthouse run on `url`, as a phone ('mobile') or as a
// desktop, in a browser of its own, with Lighthouse's `flags` if any.
async function audit(url, formFactor, flags = {}) {
  const { default: lighthouse, desktopConfig } = await loadLighthouse();
  const browser = await launchChromium();
  try {
    const page = await browser.newPage();
    const result = await lighthouse(url, { logLevel: 'error', output: 'json', ...flags },
      formFactor === 'desktop' ? desktopConfig : undefined, page);
    return result.lhr;
  } finally {
    await browser.close();
  }
}

const wholeCategories = ['accessibility', 'best-practices', 'seo'];
const passedAudits = [
  'cumulative-layout-shift', 'deprecations', 'bf-cache', 'uses-text-compression', 'unminified-javascript',
  'unused-javascript',
];

// What keeps `report` from the marks above, in words; empty if nothing.
function shortOf(report) {
  const failing = (audit) => audit.score !== 1 && !['notApplicable', 'manual', 'informative'].includes(audit.scoreDisplayMode);
  const said = (audit) => `${audit.id} ${audit.score}${audit.displayValue ? ` (${audit.displayValue})` : ''}`;
  const short = [];
  for (const id of wholeCategories) {
    const category = report.categories[id];
    if (category.score === 1) continue;
    const audits = category.auditRefs.map((ref) => report.audits[ref.id]).filter(failing);
    short.push(`${id} ${category.score}: ${audits.map(said).join(', ')}`);
  }
  for (const id of passedAudits) {
    const audit = report.audits[id];
    if (!audit || failing(audit)) short.push(audit ? said(audit) : `no audit ${id}`);
  }
  const shift = report.audits['cumulative-layout-shift']?.numericValue;
  if (shift !== 0) short.push(`a layout shift of ${shift}`);
  if (report.runtimeError) short.push(`${report.runtimeError.code}: ${report.runtimeError.message}`);
  return short;
}

module.exports = { audit, shortOf };
