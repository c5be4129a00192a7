// The middle figure of a benchmark's rounds (of an even number, the mean of
// the two middle ones): what the page's benchmarks report, steadier than a
// mean when one round caught the machine busy.
'use strict';
module.exports = function median(figures) {
  const s = [...figures].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
