// Reads a server-sent event stream from a file and prints every event (type, id, data) as a JSON
// array, parsed by eventsource-parser fed in small pieces (as a network would deliver it). The id
// is the event's own "id" field, null when it had none (the parser doesn't tell the last id an
// event without one inherits).
// Usage: node sseevents.mjs <file> [piece size]
import { readFileSync } from 'node:fs';
import { createParser } from 'eventsource-parser';

const bytes = readFileSync(process.argv[2]);
const size = Number(process.argv[3] || 7);
const events = [];
const parser = createParser({
  onEvent: (event) => {
    events.push({ type: event.event || 'message', id: event.id === undefined ? null : event.id, data: event.data });
  },
});
const decoder = new TextDecoder('utf-8');
for (let at = 0; at < bytes.length; at += size)
  parser.feed(decoder.decode(bytes.subarray(at, at + size), { stream: true }));
parser.feed(decoder.decode());
process.stdout.write(JSON.stringify(events));
