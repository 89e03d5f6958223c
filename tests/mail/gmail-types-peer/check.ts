// The loopback Gmail API's answers (tests/mail/gmail-fixtures) checked against the types that
// Google's published discovery document gives the Gmail API (npm @googleapis/gmail).
import type { gmail_v1 } from "@googleapis/gmail";
import messageFull from "./fixtures/message-full.json";
import messageMetadata from "./fixtures/message-metadata.json";
import listPage from "./fixtures/list-page.json";
import attachment from "./fixtures/attachment.json";
import profile from "./fixtures/profile.json";
import thread from "./fixtures/thread.json";

const full: gmail_v1.Schema$Message = messageFull;
const metadata: gmail_v1.Schema$Message = messageMetadata;
const list: gmail_v1.Schema$ListMessagesResponse = listPage;
const body: gmail_v1.Schema$MessagePartBody = attachment;
const me: gmail_v1.Schema$Profile = profile;
const conversation: gmail_v1.Schema$Thread = thread;
export { full, metadata, list, body, me, conversation };
