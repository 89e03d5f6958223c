#include "paperworklook.h"

#include "ui/graphite.h"

namespace mivel {

QColor PaperworkLook::orange() { return QColor(0xF9, 0x73, 0x16); }
QColor PaperworkLook::indigo() { return QColor(0x63, 0x66, 0xF1); }
QColor PaperworkLook::red() { return QColor(0xEF, 0x44, 0x44); }
QColor PaperworkLook::slate() { return QColor(0x64, 0x74, 0x8B); }
QColor PaperworkLook::vault() { return QColor(0x0E, 0xA5, 0xE9); }
QColor PaperworkLook::teal() { return QColor(0x14, 0xB8, 0xA6); }
QColor PaperworkLook::emerald() { return QColor(0x10, 0xB9, 0x81); }

QColor PaperworkLook::primary(bool dark) { return dark ? Graphite::text() : QColor(0x18, 0x18, 0x1B); }
QColor PaperworkLook::secondary(bool dark) { return dark ? Graphite::textTertiary() : QColor(0x52, 0x52, 0x5B); }
QColor PaperworkLook::card(bool dark) { return dark ? Graphite::raised() : QColor(0xFF, 0xFF, 0xFF); }
QColor PaperworkLook::edge(bool dark) { return dark ? QColor(0x2E, 0x2E, 0x33) : QColor(0xE4, 0xE4, 0xE7); }

} // namespace mivel
