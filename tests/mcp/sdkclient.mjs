// An independent MCP client for the tool-socket tests: the official TypeScript SDK starts the
// server program and talks to it over its standard input and output.
//
//   node sdkclient.mjs [--call TOOL [--arguments JSON]] -- PROGRAM [ARGS...]
//
// Prints one JSON object: serverInfo, instructions, tools (names), schemas (name to input schema),
// and the result of calling TOOL; or
// error with the message the SDK gave. Exits 1 on error.
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';

const argv = process.argv.slice(2);
const split = argv.indexOf('--');
const options = argv.slice(0, split);
const [program, ...args] = argv.slice(split + 1);
const call = options.includes('--call') ? options[options.indexOf('--call') + 1] : null;
const callArguments = options.includes('--arguments') ? JSON.parse(options[options.indexOf('--arguments') + 1]) : { text: 'hello' };
const timeout = 15000;

const transport = new StdioClientTransport({ command: program, args, env: process.env, stderr: 'pipe' });
let stderr = '';
transport.stderr?.on('data', (chunk) => { stderr += chunk; });
const client = new Client({ name: 'mivel-sdk-test', version: '1.0.0' });
const out = {};
try {
  await client.connect(transport, { timeout });
  out.serverInfo = client.getServerVersion();
  out.instructions = client.getInstructions();
  await client.ping({ timeout });
  const listed = (await client.listTools(undefined, { timeout })).tools;
  out.tools = listed.map((tool) => tool.name);
  out.schemas = Object.fromEntries(listed.map((tool) => [tool.name, tool.inputSchema]));
  if (call)
    out.call = await client.callTool({ name: call, arguments: callArguments }, undefined, { timeout });
} catch (error) {
  out.error = String(error?.message ?? error);
}
await client.close().catch(() => {});
out.stderr = stderr;
process.stdout.write(JSON.stringify(out) + '\n');
process.exit(out.error ? 1 : 0);
