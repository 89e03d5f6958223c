// Reads a server-sent event stream from a file and prints the data of every event as a JSON
// array, parsed by eventsource-parser fed in small pieces (as a network would deliver it).
// Usage: node ssepayloads.mjs <file> [piece size]
import { readFileSync } from 'node:fs';
import { createParser } from 'eventsource-parser';

const bytes = readFileSync(process.argv[2]);
const size = Number(process.argv[3] || 7);
const data = [];
const parser = createParser({ onEvent: (event) => data.push(event.data) });
const decoder = new TextDecoder('utf-8');
for (let at = 0; at < bytes.length; at += size)
  parser.feed(decoder.decode(bytes.subarray(at, at + size), { stream: true }));
parser.feed(decoder.decode());
process.stdout.write(JSON.stringify(data));
