// The frame of the framework's declaration: its namespaces exist on the host it binds, and the
// sound declaration, being empty, leaves no table behind.
#include <gtest/gtest.h>

#include "bindings/core/bind_qz.h"
#include "lua/lua.h"

TEST(BindQZ, DeclaresTheFrameworkNamespaces)
{
    qz::lua::CLua host("bindqz", false);
    qz::lua::BindQZ(host);
    EXPECT_TRUE(host.Run(std::string(
        "for _, t in ipairs({qz.core, qz.graphics, qz.misc, qz.misc.anim, qz.lua, qz.gui, qz.replay, qz.diag, std}) do "
        "  assert(type(t) == 'table') end "
        "assert(qz.sound == nil)")));
    EXPECT_EQ(qz::luabind::CHost::Current(), nullptr) << "every declaration frame ended";
}
