#!/usr/bin/env python3
"""A stand-in local model server on loopback for the end-to-end test.

Answers the Ollama model list (/api/tags) and the OpenAI-compatible streamed chat
(/v1/chat/completions). A user message "call NAME {json}" makes the reply a call of tool
NAME with those arguments; once a tool result is in the conversation the reply quotes it.
A selection's "Fix" request ("Selected text in APP:\n«TEXT»\n\nFix spelling, ...") is answered
with TEXT, "teh" made "the".
Any other message is answered with "Streamed hello: <the message>" in small pieces.
A mail reading request ("You read a person's email ...") is answered with one JSON object of
findings per numbered email: a flight booking for an email that says "Flight XY 123 from AAA to BBB
departs yyyy-mm-ddTHH:MM arrives yyyy-mm-ddTHH:MM" (its carrier the sender's name, with "Seat ..."
and "Booking ..." or "Booking reference ..." when written), a bill for an email that says "Amount due: CUR 12.34 by yyyy-mm-dd"
(with its payee and "Invoice ..." when written), a receipt for one that says "Receipt from SHOP: ITEM,
total CUR 12.34" (with "Warranty until yyyy-mm-dd" and "Tags: a, b" when written; in the mail or its
attached PDF), a shipped parcel for one that says "Your parcel
<24 digits> from SHOP is on its way with CARRIER" (with "Order ..." when written), a delivered order
for one that says "Your order NUMBER from SHOP was delivered" (with "Return by yyyy-mm-dd" when written), a statement for one that says "Closing balance:
CUR 12.34 on yyyy-mm-dd", one of the user's documents for one that says "Insurance policy ... valid until
yyyy-mm-dd" (or a passport, ID card, driving licence, warranty or contract), an appointment for one
that says "Appointment: KIND on yyyy-mm-dd HH:MM at PLACE" (KIND dentist, eyes, general, lab or
another word; "cancelled" after it makes it a cancellation), else one finding of kind "other".
The promise reader's questions are answered too: a conversation question ("Below is a conversation
as it was on someone's screen. ...") lists every line of the conversation in which someone says
they'll do something ("I'll ...", either apostrophe), copied as it stands; a reading question
("NAME made each promise below in a message. ...") words each item's "I'll ..." as a task for the
person it was made to ("I'll send you the slides" to Anna: "Send Anna the slides"), no reply, not
done, area "trip" when the words name a flight, hotel, trip or airport, "life" when they name a
birthday, dinner, party, cake or family (mum, mom, dad, kids), else "work".
A meal photo's reading ("The photo is something I'm eating, at ...") is answered, in a little prose
around a fenced block, with a cappuccino (150 ml) and a croissant (60 g) as breakfast when an image
came with it, else with "food": false.
An entry-rules question ("You check entry rules for a traveller. ...") is answered, whatever the
passport and country, with a travel authorisation named "Test entry permit" whose official page is
https://entry.example/.
In a "call" message with files attached, the "Attached: ..." line after the arguments is no part of them.
Ollama's own chat (/api/chat, not streamed) gets the same answers.
Every request body is appended, one JSON line each, to the file named by STANDIN_LOG.

Usage: standin_engine.py PORTFILE   (binds a free port and writes it to PORTFILE)"""
import json
import os
import re
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

MODEL = "standin:1b"
LOG = os.environ.get("STANDIN_LOG")
# The server answers on threads: one line of the log is written whole before the next begins.
LOG_LOCK = threading.Lock()


def text_of(message):
    content = message.get("content")
    if isinstance(content, str):
        return content
    if isinstance(content, list):
        return " ".join(part.get("text", "") for part in content if isinstance(part, dict))
    return ""


READING = "You read a person's email for their personal assistant."
# The documents a text may name, with their kind in the reading.
DOCUMENTS = {"Insurance policy": "insurance", "Passport": "passport", "ID card": "idCard",
             "Driving licence": "drivingLicence", "Warranty": "warranty", "Contract": "contract"}


def reading_answer(prompt):
    """The findings of each "Email n" block of a reading request, as one JSON text."""
    answer = {}
    blocks = re.split(r"^Email (\d+)$", prompt, flags=re.M)
    for number, block in zip(blocks[1::2], blocks[2::2]):
        due = re.search(r"Amount due: ([A-Z]{3}) ([0-9]+(?:\.[0-9]+)?) by ([0-9]{4}-[0-9]{2}-[0-9]{2})", block)
        balance = re.search(r"Closing balance: ([A-Z]{3}) ([0-9]+(?:\.[0-9]+)?) on ([0-9]{4}-[0-9]{2}-[0-9]{2})", block)
        flight = re.search(r"Flight ([A-Z0-9]{2} [0-9]{1,4}) from ([A-Z]{3}) to ([A-Z]{3}) departs "
                           r"([0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}) arrives ([0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2})",
                           block)
        parcel = re.search(r"Your parcel ([0-9]{24}) from (.+?) is on its way with ([A-Za-z]+)", block)
        delivered = re.search(r"Your order ([A-Z0-9-]+) from (.+?) was delivered", block)
        receipt = re.search(r"Receipt from ([^:\n]+): ([^,\n]+), total ([A-Z]{3}) ([0-9]+(?:\.[0-9]+)?)", block)
        document = re.search(r"(%s)\b.*?valid until ([0-9]{4}-[0-9]{2}-[0-9]{2})" % "|".join(DOCUMENTS), block,
                             flags=re.S)
        # The mail's text comes quoted in « and »: the place ends at the line's end or the quote.
        appointment = re.search(r"Appointment: ([a-z]+) on ([0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}) at ([^\n«»]+?)"
                                r"( cancelled)?[ \t]*(?:»|$)", block, flags=re.M)
        if appointment:
            finding = {"kind": "appointment", "certainty": "sure", "owner": "me", "quote": appointment.group(0).rstrip("» \t"),
                       "summary": "%s appointment on %s" % (appointment.group(1), appointment.group(2)),
                       "appointment": appointment.group(1), "when": appointment.group(2),
                       "place": appointment.group(3).strip()}
            if appointment.group(4):
                finding["cancelled"] = True
        elif receipt:
            finding = {"kind": "receipt", "certainty": "sure", "owner": "me", "quote": receipt.group(0),
                       "summary": "Receipt from %s for %s" % (receipt.group(1), receipt.group(2)),
                       "merchant": receipt.group(1).strip(), "items": [receipt.group(2).strip()],
                       "amount": float(receipt.group(4)), "currency": receipt.group(3)}
            warranty = re.search(r"Warranty until ([0-9]{4}-[0-9]{2}-[0-9]{2})", block)
            tags = re.search(r"Tags: ([a-z, ]+)", block)
            if warranty:
                finding["warranty_until"] = warranty.group(1)
            if tags:
                finding["tags"] = [t.strip() for t in tags.group(1).split(",") if t.strip()]
        elif document:
            finding = {"kind": "document", "certainty": "sure", "owner": "me", "quote": document.group(0)[:200],
                       "summary": "%s valid until %s" % (document.group(1), document.group(2)),
                       "document_kind": DOCUMENTS[document.group(1)], "due": document.group(2)}
        elif delivered:
            finding = {"kind": "order", "certainty": "sure", "owner": "me", "status": "delivered",
                       "quote": delivered.group(0), "summary": "Order from %s delivered" % delivered.group(2),
                       "order": delivered.group(1), "merchant": delivered.group(2)}
            back = re.search(r"Return by ([0-9]{4}-[0-9]{2}-[0-9]{2})", block)
            if back:
                finding["return_by"] = back.group(1)
        elif parcel:
            order = re.search(r"Order ([A-Z0-9-]+)", block)
            finding = {"kind": "parcel", "certainty": "sure", "owner": "me", "status": "shipped",
                       "quote": parcel.group(0), "summary": "Parcel from %s shipped" % parcel.group(2),
                       "tracking": parcel.group(1), "merchant": parcel.group(2), "carrier": parcel.group(3)}
            if order:
                finding["order"] = order.group(1)
        elif flight:
            # "Booking reference QX7TRP" and "Booking X7Y8Z9" both name the reference.
            reference = re.search(r"Booking (?:reference )?([A-Z0-9]{6})\b", block)
            seat = re.search(r"Seat ([0-9]+[A-Z])", block)
            carrier = re.search(r"^From: (.*?)(?: <|$)", block, flags=re.M)
            leg = {"mode": "flight", "number": flight.group(1), "from_code": flight.group(2), "to_code": flight.group(3),
                   "departs": flight.group(4), "arrives": flight.group(5)}
            if carrier:
                leg["carrier"] = carrier.group(1).strip()
            if seat:
                leg["seat"] = seat.group(1)
            finding = {"kind": "booking", "certainty": "sure", "owner": "me", "confirmed": True,
                       "quote": flight.group(0), "summary": "Flight %s to %s" % (flight.group(1), flight.group(3)),
                       "trips": [leg]}
            if reference:
                finding["reference"] = reference.group(1)
        elif due:
            sender = re.search(r"^From: (.*?)(?: <|$)", block, flags=re.M)
            invoice = re.search(r"Invoice ([A-Z0-9-]+)", block)
            finding = {"kind": "bill", "certainty": "sure", "owner": "me", "quote": due.group(0),
                       "summary": "Bill of %s %s due %s" % (due.group(1), due.group(2), due.group(3)),
                       "amount": float(due.group(2)), "currency": due.group(1), "due": due.group(3),
                       "category": "bills"}
            if sender:
                finding["payee"] = sender.group(1).strip()
            if invoice:
                finding["invoice"] = invoice.group(1)
        elif balance:
            finding = {"kind": "statement", "certainty": "sure", "owner": "me", "quote": balance.group(0),
                       "summary": "Statement with a closing balance of %s %s" % (balance.group(1), balance.group(2)),
                       "balance": float(balance.group(2)), "currency": balance.group(1), "due": balance.group(3)}
        else:
            finding = {"kind": "other", "certainty": "sure", "owner": "me", "summary": "Nothing to keep"}
        answer[number] = {"language": "en", "findings": [finding]}
    return json.dumps(answer)


MEAL_PHOTO = "The photo is something I'm eating, at "
BREAKFAST = {"food": True, "title": "Cappuccino and croissant", "kind": "breakfast", "items": [
    {"name": "Cappuccino", "ml": 150, "calories": 80, "protein": 4, "carbs": 6, "fat": 4, "fiber": 0, "sugar": 6,
     "sodium_mg": 60},
    {"name": "Croissant", "grams": 60, "calories": 250, "protein": 5, "carbs": 26, "fat": 14, "fiber": 1, "sugar": 6,
     "sodium_mg": 240}]}


def has_image(message):
    """Whether a user message carries a picture (OpenAI's image_url part, or Ollama's images)."""
    content = message.get("content")
    parts = content if isinstance(content, list) else []
    return bool(message.get("images")) or any(
        isinstance(part, dict) and part.get("type") == "image_url"
        and str((part.get("image_url") or {}).get("url", "")).startswith("data:image/") for part in parts)


def meal_photo_answer(message):
    """The canned reading of a meal photo, wrapped as models wrap their JSON."""
    if not has_image(message):
        return json.dumps({"food": False, "what": "no picture came with the question"})
    return "Here is what I see:\n```json\n" + json.dumps(BREAKFAST) + "\n```\nPortions are estimates."


CONVERSATION = "Below is a conversation as it was on someone's screen."
PROMISE_READING = " made each promise below in a message."
WILL = re.compile(r"\bI['\u2019]ll\s+(.*)")
TRIP_WORDS = re.compile(r"\b(flights?|hotels?|trips?|airports?)\b", re.I)
LIFE_WORDS = re.compile(r"\b(birthdays?|dinners?|party|cakes?|mum|mom|dad|kids)\b", re.I)


def conversation_answer(prompt):
    """The lines of the quoted conversation that promise something, as the reader asks for them."""
    quoted = prompt[prompt.find("\u00ab") + 1:prompt.rfind("\u00bb")]
    return json.dumps({"promises": [line.strip() for line in quoted.split("\n") if WILL.search(line)]})


def promise_reading_answer(prompt):
    """Each item's promise worded as a task for the person it was made to."""
    answer = {}
    for number, words, to in re.findall(r"^Item (\d+)\nTheir words: \u00ab(.*?)\u00bb\n(?:To: (.*)\n)?", prompt,
                                        flags=re.M):
        will = WILL.search(words)
        task = will.group(1) if will else words
        if to:
            task = re.sub(r"\byou\b", to, task, count=1)
        task = task.rstrip(" .!")
        area = "trip" if TRIP_WORDS.search(words) else "life" if LIFE_WORDS.search(words) else "work"
        answer[number] = {"promise": task[:1].upper() + task[1:], "area": area, "reply": "", "done": False}
    return json.dumps(answer)


ENTRY_RULES = "You check entry rules for a traveller."
ENTRY_ANSWER = {"need": "authorisation", "name": "Test entry permit", "max_stay_days": None, "passport_validity": None,
                "note": "Apply online before you go.", "source": "https://entry.example/", "sure": True}


def reply_text(last, results):
    fix = re.match(r"Selected text in [^\n]*:\n\u00ab(.*?)\u00bb\n\nFix spelling", last, flags=re.S)
    if fix and not results:
        return re.sub(r"\bteh\b", "the", fix.group(1))
    if last.startswith(READING):
        return reading_answer(last)
    if ENTRY_RULES in last:
        return json.dumps(ENTRY_ANSWER)
    if last.startswith(CONVERSATION):
        return conversation_answer(last)
    if PROMISE_READING in last.split("\n", 1)[0]:
        return promise_reading_answer(last)
    return ("Tool said: " + text_of(results[-1])[:160]) if results else ("Streamed hello: " + last[:100])


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def reply_json(self, code, value):
        body = json.dumps(value).encode()
        self.send_response(code)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        if self.path.rstrip("/") == "/api/tags":
            return self.reply_json(200, {"models": [{"name": MODEL, "model": MODEL}]})
        self.reply_json(404, {"error": "not found"})

    def do_POST(self):
        length = int(self.headers.get("Content-Length") or 0)
        try:
            request = json.loads(self.rfile.read(length) or b"{}")
        except ValueError:
            return self.reply_json(400, {"error": "bad json"})
        if LOG:
            line = (json.dumps({"path": self.path, "body": request}) + "\n").encode()
            with LOG_LOCK:
                fd = os.open(LOG, os.O_WRONLY | os.O_APPEND | os.O_CREAT, 0o644)
                try:
                    while line:
                        line = line[os.write(fd, line):]
                finally:
                    os.close(fd)
        messages = request.get("messages", [])
        users = [m for m in messages if m.get("role") == "user"]
        last = text_of(users[-1]) if users else ""
        if self.path.rstrip("/") == "/api/chat":
            content = meal_photo_answer(users[-1]) if last.startswith(MEAL_PHOTO) else reply_text(last, [])
            return self.reply_json(200, {"model": MODEL, "done": True,
                                         "message": {"role": "assistant", "content": content}})
        if self.path.rstrip("/") != "/v1/chat/completions":
            return self.reply_json(404, {"error": "not found"})
        # Only results that came after the newest user message answer it.
        after = messages[messages.index(users[-1]) + 1:] if users else []
        results = [m for m in after if m.get("role") == "tool"]

        self.send_response(200)
        self.send_header("Content-Type", "text/event-stream")
        self.send_header("Connection", "close")
        self.end_headers()

        def send(delta, finish=None):
            chunk = {"id": "standin", "object": "chat.completion.chunk", "created": int(time.time()),
                     "model": MODEL, "choices": [{"index": 0, "delta": delta, "finish_reason": finish}]}
            self.wfile.write(b"data: " + json.dumps(chunk).encode() + b"\n\n")
            self.wfile.flush()

        send({"role": "assistant", "content": ""})
        marker = last.find("call ")
        if marker >= 0 and not results:
            name, _, arguments = last[marker + 5:].strip().partition(" ")
            arguments = re.sub(r"\n\nAttached: .*\Z", "", arguments, flags=re.S)
            send({"tool_calls": [{"index": 0, "id": "call_1", "type": "function",
                                  "function": {"name": name, "arguments": arguments.strip() or "{}"}}]})
            send({}, "tool_calls")
        else:
            answer = meal_photo_answer(users[-1]) if last.startswith(MEAL_PHOTO) else reply_text(last, results)
            for start in range(0, len(answer), 8):
                send({"content": answer[start:start + 8]})
                time.sleep(0.02)
            send({}, "stop")
        self.wfile.write(b"data: [DONE]\n\n")
        self.wfile.flush()


def main():
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    with open(sys.argv[1] + ".part", "w") as f:
        f.write(str(server.server_address[1]))
    os.replace(sys.argv[1] + ".part", sys.argv[1])
    server.serve_forever()


if __name__ == "__main__":
    main()
