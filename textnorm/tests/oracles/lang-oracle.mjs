// Reads one request per line and answers with the npm converters, one line each:
//   "n2words LANG N", "written LANG N", "towords LOCALE N": number words of N;
//   "romanize N": the Roman numeral of N; "deromanize TEXT": its value, or "invalid".
import fs from 'fs';
import { createRequire } from 'module';
import n2words from 'n2words';

const require = createRequire(import.meta.url);
const written = require('written-number');
const { ToWords } = require('to-words');
const romans = require('romans');

const converters = new Map();
const toWords = (locale) => {
  if (!converters.has(locale)) converters.set(locale, new ToWords({ localeCode: locale }));
  return converters.get(locale);
};
const out = [];
for (const line of fs.readFileSync(0, 'utf8').split('\n').filter(Boolean)) {
  const [kind, a, b] = line.split(' ');
  try {
    if (kind === 'n2words') out.push(n2words(Number(b), { lang: a }));
    else if (kind === 'written') out.push(written(Number(b), { lang: a }));
    else if (kind === 'towords') out.push(toWords(a).convert(Number(b)));
    else if (kind === 'romanize') out.push(romans.romanize(Number(a)));
    else if (kind === 'deromanize') out.push(String(romans.deromanize(a)));
    else out.push('unknown request');
  } catch (e) {
    out.push('invalid');
  }
}
process.stdout.write(out.join('\n') + '\n');
