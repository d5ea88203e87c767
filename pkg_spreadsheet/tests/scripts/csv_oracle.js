#!/usr/bin/env node
// Reference results for the delimited-text row parser, computed with ECMAScript RegExps.
// Generates lines over a small alphabet (deterministic seed) and prints one JSON object per
// case: {"config", "mode": "row"|"lines", "lines": [...], "result": ...}, where result is
//   mode "row":   the cells of parseIncompleteRow(lines[0]), null, or {"error": message};
//   mode "lines": the rows of parseLines(lines), or {"error": message}.
// Usage: node csv_oracle.js [seed] [rowCases] [lineCases]
'use strict';

const CONFIGS = {
  comma: { separator: ',', quote: '"', multiline: true },
  semicolon: { separator: ';', quote: '"', multiline: false },
  tab: { separator: '\t', quote: '\x1B', multiline: false },
};

function patterns(cfg) {
  const S = cfg.separator;
  const Q = cfg.quote;
  // Sticky: an anchored match at the first character of the remaining text.
  return {
    separator: new RegExp(S, 'y'),
    quote: new RegExp(Q, 'y'),
    cell: new RegExp('([^' + Q + S + ']+)' + '(?:' + S + '|$)', 'my'),
    quotedCell: new RegExp(Q + '((?:' + Q + '{2}|[^' + Q + '])*)' + Q + '(?:' + S + '|$)', 'my'),
  };
}

function matchAtStart(re, text) {
  re.lastIndex = 0;
  return re.exec(text);
}

function parseIncompleteRow(p, text) {
  const cells = [];
  for (;;) {
    if (text.length === 0) return cells;
    let m;
    if ((m = matchAtStart(p.separator, text))) {
      cells.push('');
    } else if ((m = matchAtStart(p.cell, text))) {
      cells.push(m[1]);
    } else if ((m = matchAtStart(p.quotedCell, text))) {
      cells.push(m[1]);
    } else if (matchAtStart(p.quote, text)) {
      return null;
    } else {
      throw new Error('Invalid row!');
    }
    text = text.slice(m[0].length);
  }
}

function parseLines(cfg, p, lines) {
  const rows = [];
  let pending = null;
  for (const line of lines) {
    if (pending === null) {
      const cells = parseIncompleteRow(p, line);
      if (cells !== null) rows.push(cells);
      else if (!cfg.multiline) throw new Error('Invalid row!');
      else pending = line;
    } else {
      pending += '\r\n' + line;
      const cells = parseIncompleteRow(p, pending);
      if (cells !== null) {
        rows.push(cells);
        pending = null;
      }
    }
  }
  if (pending !== null) throw new Error('incomplete or invalid last row');
  return rows;
}

// mulberry32
function prng(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

function randomLine(random, alphabet, maxLength) {
  const length = Math.floor(random() * (maxLength + 1));
  let line = '';
  for (let i = 0; i < length; ++i) line += alphabet[Math.floor(random() * alphabet.length)];
  return line;
}

function run(fn) {
  try {
    return fn();
  } catch (e) {
    return { error: e.message };
  }
}

function main() {
  const seed = Number(process.argv[2] || 20240611);
  const rowCases = Number(process.argv[3] || 20000);
  const lineCases = Number(process.argv[4] || 6000);
  const random = prng(seed);
  const out = [];
  for (const [name, cfg] of Object.entries(CONFIGS)) {
    const p = patterns(cfg);
    const alphabet = ['a', ' ', cfg.separator, cfg.quote, '\r', '\n', '\u2028', '\u2029'];
    // Quotes and separators weigh more, so that quoted cells open, close and pair often.
    const weighted = alphabet.concat([cfg.separator, cfg.quote, cfg.quote, 'a']);
    for (let i = 0; i < rowCases; ++i) {
      const line = randomLine(random, weighted, 12);
      out.push(JSON.stringify({ config: name, mode: 'row', lines: [line], result: run(() => parseIncompleteRow(p, line)) }));
    }
    // Lines as a file gives them (no CR or LF inside), and lines with any character.
    const fileAlphabet = ['a', ' ', cfg.separator, cfg.quote, cfg.quote, '\u2028'];
    for (let i = 0; i < lineCases; ++i) {
      // Every third case is longer, so that pending rows run over many lines.
      const count = 1 + Math.floor(random() * (i % 3 === 2 ? 16 : 6));
      const lines = [];
      // Tokens that sit at cell edges (a quote after a separator, a quote before one) open and
      // close quoted cells across lines far more often than single characters do.
      const tokens = ['a', ' a', cfg.separator, cfg.separator + cfg.quote, cfg.quote + cfg.separator, cfg.quote,
        cfg.quote + cfg.quote, '\u2028', cfg.quote + 'a'];
      for (let j = 0; j < count; ++j) {
        if (i % 4 === 3) lines.push(randomLine(random, tokens, 4));
        else lines.push(randomLine(random, i % 2 === 0 ? fileAlphabet : weighted, 8));
      }
      out.push(JSON.stringify({ config: name, mode: 'lines', lines, result: run(() => parseLines(cfg, p, lines)) }));
    }
  }
  process.stdout.write(out.join('\n') + '\n');
}

main();
