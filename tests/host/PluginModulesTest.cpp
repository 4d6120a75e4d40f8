/*
 * Loads each plug-in module by path, looks up its entry point by name and checks that the factory
 * returns null both for a host that serves no protocol and for no host at all. A second test runs
 * the host program as a child process and checks its exit code and printed version.
 */
#include <QProcess>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "PluginAPIManager.h"

namespace {

// A host that offers no protocol at all: both plug-ins must refuse to start.
class EmptyAPIManager : public PluginAPIManager {
public:
    void* apiForProtocol(const std::string&) override { return nullptr; }
};

struct ModuleCase {
    const char* path;
    const char* entry;
};

class PluginModules : public ::testing::TestWithParam<ModuleCase> {};

TEST_P(PluginModules, LoadsAndRefusesAHostWithoutItsManager)
{
    const ModuleCase& c = GetParam();
    // As the host loads them: a module's registrations (image filters) outlive the plug-in object.
    void* handle = dlopen(c.path, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    ASSERT_NE(handle, nullptr) << dlerror();
    using Factory = void* (*)(PluginAPIManager*);
    auto factory = reinterpret_cast<Factory>(dlsym(handle, c.entry));
    ASSERT_NE(factory, nullptr) << c.entry;
    EmptyAPIManager host;
    EXPECT_EQ(factory(&host), nullptr);
    EXPECT_EQ(factory(nullptr), nullptr);
    // Because of RTLD_NODELETE this gives up the handle but leaves the module mapped.
    dlclose(handle);
}

INSTANTIATE_TEST_SUITE_P(Both, PluginModules,
                         ::testing::Values(ModuleCase{ORVELLE_EDIT_MODULE, kOrvelleEditPlugInEntry},
                                           ModuleCase{ORVELLE_EXPORT_MODULE, kOrvelleExportPlugInEntry}),
                         [](const auto& info) { return std::string(info.index == 0 ? "Edit" : "Export"); });

TEST(HostExecutable, PrintsItsVersion)
{
    QProcess process;
    process.start(QStringLiteral(ORVELLE_HOST_EXECUTABLE), {QStringLiteral("--version")});
    // waitForFinished also returns false when the program could not be started, so a missing
    // executable stops the test here too.
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_TRUE(process.readAllStandardOutput().contains(ORVELLE_VERSION));
}

}  // namespace
