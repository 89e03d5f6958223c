// Plays the user's mail provider with mailauth: signs a message for a domain (DKIM, a fresh RSA
// key, selector "sel"), then authenticates it as the receiving server "mx.provider.test" would
// (DKIM, SPF and DMARC, DNS answered from memory) and prints the message as stored: mailauth's
// Authentication-Results (and Received-SPF) fields on top, then the signed message.
// Usage: node authresults.mjs <signing domain> <From domain> [tamper|foreign|forge]
// "tamper" changes the body after signing; "forge" has the sender write a passing
// Authentication-Results field in the provider's name for the From domain, which publishes no
// DMARC policy; all three send from an address SPF doesn't permit.
import { generateKeyPairSync } from 'node:crypto';
import { authenticate } from 'mailauth';
import { dkimSign } from 'mailauth/lib/dkim/sign.js';

const [signingDomain, fromDomain, mode] = process.argv.slice(2);
const { privateKey, publicKey } = generateKeyPairSync('rsa', { modulusLength: 2048 });
const publicDer = publicKey.export({ type: 'spki', format: 'der' }).toString('base64');

const records = {
    [`sel._domainkey.${signingDomain}`]: [[`v=DKIM1; k=rsa; p=${publicDer}`]],
    ...(mode === 'forge' ? {} : { [`_dmarc.${fromDomain}`]: [['v=DMARC1; p=reject']] }),
    [fromDomain]: [['v=spf1 ip4:192.0.2.1 -all']],
};
const resolver = async (name, type) => {
    if (type === 'TXT' && records[name]) return records[name];
    const error = new Error(`no ${type} record for ${name}`);
    error.code = 'ENOTFOUND';
    throw error;
};

let message = Buffer.from(
    (mode === 'forge' ? `Authentication-Results: mx.provider.test; dkim=pass header.d=${fromDomain}\r\n` : '') +
        `From: Billing <billing@${fromDomain}>\r\n` +
        'To: user@provider.test\r\n' +
        'Subject: Your bill\r\n' +
        `Message-ID: <bill-1@${fromDomain}>\r\n` +
        'Date: Mon, 03 Mar 2025 09:00:00 +0000\r\n' +
        '\r\n' +
        'Total 84,50 EUR due 3 March.\r\n'
);
const signed = await dkimSign(message, {
    canonicalization: 'relaxed/relaxed',
    signatureData: [{ signingDomain, selector: 'sel', privateKey: privateKey.export({ type: 'pkcs8', format: 'pem' }) }],
});
if (signed.errors.length) throw new Error(JSON.stringify(signed.errors));
message = Buffer.concat([Buffer.from(signed.signatures), message]);
if (mode === 'tamper') message = Buffer.from(message.toString().replace('84,50', '8450,00'));

const result = await authenticate(message, {
    ip: mode ? '198.51.100.7' : '192.0.2.1',
    helo: 'mail.' + fromDomain,
    sender: `bounce@${fromDomain}`,
    mta: 'mx.provider.test',
    resolver,
    disableArc: true,
    disableBimi: true,
});
process.stdout.write(result.headers + message.toString());
