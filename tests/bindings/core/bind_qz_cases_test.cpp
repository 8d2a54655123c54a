// Runs every Lua case file under tests/bindings/qz on a named Lua state declared by BindQZ.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bindings/core/bind_qz.h"
#include "lua/lua.h"
#include "luabind/case_runner.h"

namespace {

using QzHost = kitfix::ReportingHost<qz::lua::CLua>;

class BindQZCase : public ::testing::TestWithParam<std::string> {};

TEST_P(BindQZCase, Runs)
{
    QzHost host("bindqz_cases", false);
    qz::lua::BindQZ(host);
    ASSERT_TRUE(host.reports.empty()) << host.reports.front();
    for (const std::string& f : kitfix::RunCaseFile(host, "tests/bindings/qz", GetParam())) ADD_FAILURE() << f;
}

INSTANTIATE_TEST_SUITE_P(Cases, BindQZCase, ::testing::ValuesIn(kitfix::CaseFiles("tests/bindings/qz")),
                         [](const ::testing::TestParamInfo<std::string>& info) { return kitfix::CaseName(info.param); });

} // namespace
