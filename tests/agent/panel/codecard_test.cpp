#include "agent/panel/codecardtext.h"

#include <gtest/gtest.h>

using namespace mivel;

namespace {
using L = CodeLine;
}

TEST(CodeLine, ReadsCommandsAndCaptions)
{
    const struct {
        QString line;
        std::optional<CodeLine> expected;
    } cases[] = {
        {"   ", std::nullopt},
        {"ls -la", L::command("ls -la")},
        {"$ brew install jq", L::command("brew install jq")},
        {"$ % both", L::command("both")},
        {"% $ only the first", L::command("$ only the first")},
        {"git log  # history", L::command("git log", "history")},
        {"echo '#'  #  quoted too", L::command("echo '#'", "quoted too")},
        {"echo a # one space is part of it", L::command("echo a # one space is part of it")},
        {"echo a\t # tab and space", L::command("echo a", "tab and space")},
        {"ls   #   ", L::command("ls")},
        {"# Install", L::caption("Install")},
        {"// step two", L::caption("step two")},
        {"#", L::caption("")},
        {"//", L::caption("")},
        {"#!/bin/sh", L::caption("!/bin/sh")},
        {"/usr/bin/env true", L::command("/usr/bin/env true")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CodeLine::parse(c.line), c.expected) << c.line.toStdString();
}

TEST(CodeCardText, CommandRowsOnlyForPlainShellLists)
{
    const auto rows = CodeCardText::commandLines("sh", u"# Set up\n$ npm install\n\nnpm test  # all of them");
    ASSERT_TRUE(rows);
    EXPECT_EQ(*rows, (QList<CodeLine>{L::caption("Set up"), L::command("npm install"), L::command("npm test", "all of them")}));

    EXPECT_TRUE(CodeCardText::commandLines("", u"ls"));       // no tag counts as a shell
    EXPECT_FALSE(CodeCardText::commandLines("python", u"print(1)"));
    EXPECT_FALSE(CodeCardText::commandLines("BASH", u"ls"));  // compared exactly
    EXPECT_FALSE(CodeCardText::commandLines("bash", u"# one\n// two"));
    EXPECT_FALSE(CodeCardText::commandLines("bash", u"for f in *; do\n  echo $f\ndone"));
    EXPECT_FALSE(CodeCardText::commandLines("bash", u"ls\n\tls"));

    QStringList forty;
    for (int i = 0; i < 40; ++i)
        forty << QStringLiteral("echo %1").arg(i);
    EXPECT_TRUE(CodeCardText::commandLines("bash", forty.join("\n\n")));  // blank lines don't count
    forty << QStringLiteral("echo 41");
    EXPECT_FALSE(CodeCardText::commandLines("bash", forty.join("\n")));
    EXPECT_EQ(CodeCardText::shellLanguages().size(), 19);
}

TEST(CodeCardText, NamesLanguages)
{
    const std::pair<QString, QString> cases[] = {
        {"", "Terminal"},      {"zsh", "Terminal"},           {"fish", "Terminal"},    {"fortigate", "FortiGate CLI"},
        {"ios", "Cisco CLI"},  {"ps", "PowerShell"},          {"bat", "Command Prompt"}, {"cli", "CLI"},
        {"junos", "Junos"},    {"python", "Python"},          {"js", "JS"},            {"yaml", "YAML"},
        {"BASH", "BASH"},      {"c", "C"},
    };
    for (const auto &[tag, name] : cases)
        EXPECT_EQ(CodeCardText::languageName(tag), name) << tag.toStdString();
}

TEST(CodeCardText, PicksOutPlaceholders)
{
    const QString command = QStringLiteral("ssh <user>@<host> -p <> <a b> <x&y>");
    const auto found = CodeCardText::placeholders(command);
    ASSERT_EQ(found.size(), 3);
    EXPECT_EQ(command.mid(found[0].first, found[0].second), "<user>");
    EXPECT_EQ(command.mid(found[1].first, found[1].second), "<host>");
    EXPECT_EQ(command.mid(found[2].first, found[2].second), "<x&y>");
    EXPECT_EQ(CodeCardText::highlightedHtml(QStringLiteral("cd <dir> && ls"), QColor("#8B5CF6")),
              QStringLiteral("cd <span style=\"color:#8b5cf6\">&lt;dir&gt;</span> &amp;&amp; ls"));
}
