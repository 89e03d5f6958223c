"""A chat app in front on the private desktop, as the promise runs use it: an xterm that calls
itself Telegram and shows a conversation, kept in front and moused over until Mivel's screen
memory has read it."""
import os
import sqlite3

from panel_e2e import wait_for

CLASS = "Telegram"


def recorded(memory, title, said):
    """The body the screen memory kept for the window `title` holding `said` (read only), or None."""
    if not os.path.exists(memory):
        return None
    try:
        with sqlite3.connect("file:%s?mode=ro" % memory, uri=True, timeout=5) as db:
            rows = db.execute("SELECT body FROM screen WHERE title = ?", (title,)).fetchall()
    except sqlite3.Error:
        return None
    return next((body for (body,) in rows if said in body), None)


def chat_in_front(desktop, user, title, text, said):
    """Starts the chat app with `text` under the window title `title`, brings it to the front and
    moves the mouse over it until the screen memory has read `said`; returns the kept body. On
    failure a screenshot "chat.png" is left and AssertionError raised."""
    user.hide_panel()
    memory = os.path.join(desktop.home, "data/Mivan/memory.sqlite")
    chat = os.path.join(desktop.root, "chat.txt")
    with open(chat, "w") as f:
        f.write(text)
    desktop.start(["xterm", "-name", "telegram-desktop", "-class", CLASS, "-T", title,
                   "-fa", "DejaVu Sans Mono", "-fs", "15", "-geometry", "64x14+80+80",
                   "-e", "sh", "-c", 'cat "$0"; exec sleep 900', chat])
    user.activate("^" + title + "$")
    # The user reads and moves the mouse over the chat: the recorder reads windows in use.
    for _ in range(30):
        desktop.xdotool("mousemove", "300", "200", "mousemove", "320", "220")
        try:
            return wait_for("the chat in the screen memory", lambda: recorded(memory, title, said), 5)
        except AssertionError:
            pass
    user.shot("chat.png")
    raise AssertionError("the screen memory never read the chat")
