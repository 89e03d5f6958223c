// The engines' tool host over a registry: which tools a request offers, and running a model's
// tool call in the turn registered under its run token.
#include "agent/tools/registrytoolhost.h"

#include "support/coro.h"
#include "tooltestsupport.h"

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;

namespace {

QStringList offered(const RegistryToolHost &host, bool computer, bool files, bool lean = false)
{
    EngineRequest request;
    request.allowComputer = computer;
    request.allowFileReading = files;
    request.lean = lean;
    QStringList names;
    for (const ToolSpec &toolSpec : host.toolsForRequest(request))
        names << toolSpec.name;
    return names;
}

} // namespace

TEST(RegistryToolHost, ToolsOfferedPerRequest)
{
    ToolRegistry::Services services;
    services.remoteTools = [] { return QList<ToolPtr>{std::make_shared<ScriptedTool>("svc__search", Risk::Safe)}; };
    const ToolRegistry registry({std::make_shared<ScriptedTool>("find_files", Risk::Safe, true),
                                 std::make_shared<ScriptedTool>("read_file", Risk::Safe)},
                                ToolRegistry::Connection::Connected, services);
    const RegistryToolHost host(registry, {});
    EXPECT_EQ(offered(host, true, true), (QStringList{"find_files", "read_file", "svc__search"}));
    EXPECT_EQ(offered(host, true, false), (QStringList{"find_files", "svc__search"}));
    EXPECT_EQ(offered(host, false, true), QStringList{"read_file"});
    EXPECT_EQ(offered(host, false, false), QStringList{});
    EXPECT_EQ(offered(host, true, true, true), QStringList{});

    EngineRequest request;
    request.allowComputer = true;
    const ToolSpec toolSpec = host.toolsForRequest(request).first();
    EXPECT_EQ(toolSpec.description, "A tool for tests.");
    EXPECT_EQ(toolSpec.schema.value("type").toString(), "object");
}

TEST(RegistryToolHost, RunsInTheTurnOfTheRunToken)
{
    auto turn = std::make_shared<FakeToolContext>();
    auto tool = std::make_shared<ScriptedTool>("echo", Risk::Safe);
    tool->work = [](const ToolArguments &arguments, ToolContext &context) -> std::expected<ToolReply, ToolError> {
        return ToolReply{arguments.value("text").toString() + " from " + context.origin(), false};
    };
    auto host = std::make_shared<RegistryToolHost>(ToolRegistry({tool}, ToolRegistry::Connection::Local),
                                                   [turn](const QString &token) -> ToolContextPtr {
                                                       return token == "run-1" ? turn : nullptr;
                                                   });
    EXPECT_EQ(await(host->run("run-1", "echo", QJsonObject{{"text", "hi"}})), (ToolReply{"hi from test chat", false}));
    EXPECT_EQ(await(host->run("run-2", "echo", {})), std::nullopt);
    EXPECT_EQ(await(host->run("run-1", "nope", {})), (ToolReply{"Unknown tool nope.", true}));
    // The engines' entry point: a token without a turn, and input that is not an object.
    EXPECT_EQ(await(runTool(host, "echo", R"({"text":"yo"})", "run-1")), (ToolReply{"yo from test chat", false}));
    EXPECT_EQ(await(runTool(host, "echo", "[1]", "run-1")), (ToolReply{" from test chat", false}));
    EXPECT_EQ(await(runTool(host, "echo", "{}", "run-9")), (ToolReply{"Mivel lost track of this conversation.", true}));
}
