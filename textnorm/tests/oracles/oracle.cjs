// Reads one request per line ("words N" or "number WORDS") and answers with the npm
// converters: number-to-words for cardinal words, words-to-numbers for spoken numbers.
const { toWords } = require('number-to-words');
const { wordsToNumbers } = require('words-to-numbers');
const lines = require('fs').readFileSync(0, 'utf8').split('\n').filter(Boolean);
const out = [];
for (const line of lines) {
  const [kind, ...rest] = line.split(' ');
  const arg = rest.join(' ');
  if (kind === 'words') out.push(toWords(Number(arg)));
  else out.push(String(wordsToNumbers(arg)));
}
process.stdout.write(out.join('\n') + '\n');
