// An issue tracker over MCP's streamable HTTP (the official SDK's server and transport, stateless):
// one tool, list_my_issues, answering the issues given in TRACKER_ISSUES (JSON) after a line of
// prose, as the tool's error TRACKER_ERROR when set, or never when TRACKER_HANG is set. Prints
// "CALLED <arguments>" for each call and "READY <port>" once it listens.
//
//   TRACKER_ISSUES='[...]' node --input-type=module -e "$(cat tracker-peer.mjs)"   (in a folder with the SDK)
import http from 'node:http';
import { Server } from '@modelcontextprotocol/sdk/server/index.js';
import { StreamableHTTPServerTransport } from '@modelcontextprotocol/sdk/server/streamableHttp.js';
import { ListToolsRequestSchema, CallToolRequestSchema } from '@modelcontextprotocol/sdk/types.js';

const issues = process.env.TRACKER_ISSUES ?? '[]';
const hang = !!process.env.TRACKER_HANG;
const error = process.env.TRACKER_ERROR;
function tracker() {
  const server = new Server({ name: 'tracker', version: '1.0.0' }, { capabilities: { tools: {} } });
  server.setRequestHandler(ListToolsRequestSchema, async () => ({
    tools: [{ name: 'list_my_issues', description: 'Issues assigned to you', annotations: { readOnlyHint: true },
              inputSchema: { type: 'object', properties: { limit: { type: 'number' } } } }],
  }));
  server.setRequestHandler(CallToolRequestSchema, async (request) => {
    process.stdout.write(`CALLED ${JSON.stringify(request.params.arguments ?? {})}\n`);
    if (hang)
      await new Promise(() => {});
    if (error)
      return { content: [{ type: 'text', text: error }], isError: true };
    return { content: [{ type: 'text', text: `Here are your issues:\n${issues}` }] };
  });
  return server;
}
const listener = http.createServer(async (req, res) => {
  if (req.method !== 'POST') { res.writeHead(405).end(); return; }
  const chunks = [];
  for await (const chunk of req) chunks.push(chunk);
  const body = JSON.parse(Buffer.concat(chunks).toString('utf8'));
  const server = tracker();
  const transport = new StreamableHTTPServerTransport({ sessionIdGenerator: undefined, enableJsonResponse: true });
  res.on('close', () => { transport.close(); server.close(); });
  await server.connect(transport);
  await transport.handleRequest(req, res, body);
});
listener.listen(0, '127.0.0.1', () => process.stdout.write(`READY ${listener.address().port}\n`));
