#include "agent/panel/richblock.h"

#include <gtest/gtest.h>

using namespace mivel;

namespace {

using B = RichBlock;

struct Case {
    const char *name;
    QString text;
    QList<RichBlock> blocks;
};

} // namespace

TEST(RichBlock, SplitsAnswersAtFences)
{
    const Case cases[] = {
        {"one line", "Hello there", {B::prose("Hello there")}},
        {"empty", "", {}},
        {"only line feeds", "\n\n\n", {}},
        {"only spaces", "    ", {}},
        {"prose, bash block, prose", "Run:\n```bash\nls -la\n```\nDone.",
         {B::prose("Run:"), B::code("bash", "ls -la"), B::prose("Done.")}},
        {"tag trimmed and lowered; body kept as written", "```  Python  \n    x = 1\n\n    y = 2\n```",
         {B::code("python", "    x = 1\n\n    y = 2")}},
        {"indented fence", "  ```sh\necho hi\n  ```", {B::code("sh", "echo hi")}},
        {"unterminated fence shows its code", "```\nls", {B::code("", "ls")}},
        {"open fence without lines is dropped", "Look:\n```", {B::prose("Look:")}},
        {"closed empty block is kept", "```\n```", {B::code("", "")}},
        {"closing fence's tag is ignored", "```sh\nls\n```python\nafter", {B::code("sh", "ls"), B::prose("after")}},
        {"four backticks keep one in the tag", "````bash\nls\n````", {B::code("`bash", "ls")}},
        {"tildes are no fence", "~~~\ncode\n~~~", {B::prose("~~~\ncode\n~~~")}},
        {"blank lines inside prose stay", "one\n\n\ntwo", {B::prose("one\n\n\ntwo")}},
        {"prose is trimmed at both ends", "\n\n  hi  \n\n", {B::prose("hi")}},
        // CRLF ends split like LF ends (the line's "\r" belongs to its end), so fences work.
        {"CRLF", "Run:\r\n```bash\r\nls\r\n```\r\nDone.", {B::prose("Run:"), B::code("bash", "ls"), B::prose("Done.")}},
        {"a lone CR is text", "a\rb", {B::prose("a\rb")}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RichBlock::parse(c.text), c.blocks) << c.name;
}

TEST(RichBlock, LinesKeepEmptyOnes)
{
    const QList<QStringView> lines = RichBlock::lines(u"a\r\n\nb\n");
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], u"a");
    EXPECT_EQ(lines[1], u"");
    EXPECT_EQ(lines[2], u"b");
    EXPECT_EQ(lines[3], u"");
}
