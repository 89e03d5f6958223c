import QtQuick
import QtQuick.Controls

// A MenuItem for a text from outside (a chat's name, a section's title): drawn as plain text.
MenuItem {
    contentItem: ControlText {}
}
