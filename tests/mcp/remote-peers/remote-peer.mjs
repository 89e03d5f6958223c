// A remote MCP service with its own OAuth authorization server, on 127.0.0.1, for the remote
// client's tests. Everything protocol-related comes from the official MCP TypeScript SDK: its
// authorization-server router (RFC 8414 metadata, RFC 9728 protected-resource metadata, RFC 7591
// registration, authorization with PKCE S256, token and revocation endpoints), its bearer-token
// check and its streamable-HTTP transport; the tools are those of the reference server
// ("server-everything"). What is ours: an in-memory provider that signs the user in at once,
// hands out short-lived access tokens and renews them with rotating refresh tokens, and a few
// control routes with which a test expires tokens or forgets sessions.
//
//   node remote-peer.mjs [--token-lifetime SECONDS] [--send-iss]
//
// Prints "READY <port>" once it listens.
import express from 'express';
import http from 'node:http';
import { randomUUID } from 'node:crypto';
import { mcpAuthRouter } from '@modelcontextprotocol/sdk/server/auth/router.js';
import { requireBearerAuth } from '@modelcontextprotocol/sdk/server/auth/middleware/bearerAuth.js';
import { StreamableHTTPServerTransport } from '@modelcontextprotocol/sdk/server/streamableHttp.js';
import { Server } from '@modelcontextprotocol/sdk/server/index.js';
import { ListToolsRequestSchema, CallToolRequestSchema } from '@modelcontextprotocol/sdk/types.js';
import { createServer as createEverything } from '@modelcontextprotocol/server-everything/dist/server/index.js';

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const at = args.indexOf(name);
  return at >= 0 && at + 1 < args.length ? args[at + 1] : fallback;
};
const tokenLifetime = Number(option('--token-lifetime', '3600'));
const sendIss = args.includes('--send-iss');

const stats = { registrations: 0, authorizations: 0, codeExchanges: 0, refreshes: 0, revoked: [], mcpRequests: 0 };

class Clients {
  constructor() { this.clients = new Map(); }
  async getClient(id) { return this.clients.get(id); }
  async registerClient(client) {
    stats.registrations += 1;
    this.clients.set(client.client_id, client);
    return client;
  }
}

class Provider {
  constructor(issuer, resource) {
    this.issuer = issuer;
    this.resource = resource;
    this.clientsStore = new Clients();
    this.codes = new Map();
    this.access = new Map();
    this.refresh = new Map();
  }
  async authorize(client, params, res) {
    stats.authorizations += 1;
    if (!params.resource || params.resource.href !== this.resource.href) {
      const target = new URL(params.redirectUri);
      target.search = new URLSearchParams({ error: 'invalid_target', state: params.state ?? '' }).toString();
      res.redirect(target.toString());
      return;
    }
    const code = randomUUID();
    this.codes.set(code, { client, params });
    const target = new URL(params.redirectUri);
    const query = new URLSearchParams({ code, state: params.state ?? '' });
    if (sendIss) query.set('iss', this.issuer);
    target.search = query.toString();
    res.redirect(target.toString());
  }
  async challengeForAuthorizationCode(client, code) {
    const grant = this.codes.get(code);
    if (!grant) throw new Error('Unknown code');
    return grant.params.codeChallenge;
  }
  issue(clientId, resource) {
    const access = randomUUID();
    const refresh = randomUUID();
    this.access.set(access, { clientId, resource, expiresAt: Date.now() / 1000 + tokenLifetime });
    this.refresh.set(refresh, { clientId, resource });
    return { access_token: access, token_type: 'bearer', expires_in: tokenLifetime, refresh_token: refresh, scope: 'mcp:tools' };
  }
  async exchangeAuthorizationCode(client, code, _verifier, _redirectUri, resource) {
    const grant = this.codes.get(code);
    if (!grant || grant.client.client_id !== client.client_id) throw new Error('Unknown code');
    if (!resource || resource.href !== this.resource.href) throw new Error('Wrong resource');
    this.codes.delete(code);
    stats.codeExchanges += 1;
    return this.issue(client.client_id, resource.href);
  }
  async exchangeRefreshToken(client, refreshToken, _scopes, resource) {
    const grant = this.refresh.get(refreshToken);
    if (!grant || grant.clientId !== client.client_id) {
      const { InvalidGrantError } = await import('@modelcontextprotocol/sdk/server/auth/errors.js');
      throw new InvalidGrantError('Unknown refresh token');
    }
    if (resource && resource.href !== grant.resource) throw new Error('Wrong resource');
    this.refresh.delete(refreshToken); // refresh tokens rotate
    stats.refreshes += 1;
    return this.issue(client.client_id, grant.resource);
  }
  async verifyAccessToken(token) {
    const grant = this.access.get(token);
    if (!grant) {
      const { InvalidTokenError } = await import('@modelcontextprotocol/sdk/server/auth/errors.js');
      throw new InvalidTokenError('Unknown token');
    }
    return { token, clientId: grant.clientId, scopes: ['mcp:tools'], expiresAt: grant.expiresAt, resource: new URL(grant.resource) };
  }
  async revokeToken(_client, request) {
    stats.revoked.push(request.token);
    this.access.delete(request.token);
    this.refresh.delete(request.token);
  }
}

// A paged tool list through the SDK's low-level server, answering with plain JSON.
function pagedServer() {
  const server = new Server({ name: 'paged', version: '1.0.0' }, { capabilities: { tools: {} } });
  const all = Array.from({ length: 7 }, (_, i) => ({
    name: `list_page_item_${i + 1}`,
    description: `Item ${i + 1}`,
    inputSchema: { type: 'object', properties: {} },
    annotations: { readOnlyHint: true },
  }));
  server.setRequestHandler(ListToolsRequestSchema, async (request) => {
    const start = Number(request.params?.cursor ?? '0');
    const tools = all.slice(start, start + 3);
    const next = start + 3 < all.length ? String(start + 3) : undefined;
    return next ? { tools, nextCursor: next } : { tools };
  });
  server.setRequestHandler(CallToolRequestSchema, async (request) => ({
    content: [{ type: 'text', text: `called ${request.params.name}` }],
  }));
  return server;
}

const app = express();
const listener = http.createServer(app);
listener.listen(0, '127.0.0.1', () => {
  const port = listener.address().port;
  const base = `http://127.0.0.1:${port}`;
  const issuer = new URL(`${base}/`);
  const resource = new URL(`${base}/mcp`);
  const provider = new Provider(issuer.href, resource);

  app.use(mcpAuthRouter({
    provider,
    issuerUrl: issuer,
    resourceServerUrl: resource,
    scopesSupported: ['mcp:tools'],
    authorizationOptions: { rateLimit: false },
    tokenOptions: { rateLimit: false },
    clientRegistrationOptions: { rateLimit: false },
    revocationOptions: { rateLimit: false },
  }));

  const bearer = requireBearerAuth({
    verifier: provider,
    resourceMetadataUrl: `${base}/.well-known/oauth-protected-resource/mcp`,
  });

  const sessions = new Map();
  app.post('/mcp', express.json(), bearer, async (req, res) => {
    stats.mcpRequests += 1;
    const id = req.headers['mcp-session-id'];
    if (id) {
      const transport = sessions.get(id);
      if (!transport) {
        // A session the service no longer knows: 404, as the streamable-HTTP transport requires.
        res.status(404).json({ jsonrpc: '2.0', error: { code: -32001, message: 'Session not found' }, id: null });
        return;
      }
      await transport.handleRequest(req, res, req.body);
      return;
    }
    const { server } = createEverything();
    const transport = new StreamableHTTPServerTransport({
      sessionIdGenerator: () => randomUUID(),
      onsessioninitialized: (sid) => sessions.set(sid, transport),
    });
    await server.connect(transport);
    await transport.handleRequest(req, res, req.body);
  });

  app.post('/paged/mcp', express.json(), bearer, async (req, res) => {
    const server = pagedServer();
    const transport = new StreamableHTTPServerTransport({ sessionIdGenerator: undefined, enableJsonResponse: true });
    await server.connect(transport);
    await transport.handleRequest(req, res, req.body);
  });

  app.post('/control/expire-access', (_req, res) => {
    provider.access.clear();
    res.json({ ok: true });
  });
  app.post('/control/forget-sessions', (_req, res) => {
    sessions.clear();
    res.json({ ok: true });
  });
  app.get('/control/stats', (_req, res) => res.json({ ...stats, sessions: sessions.size }));

  process.stdout.write(`READY ${port}\n`);
});
