/*
 * Runs one frame through the render statistics recorder and looks for lines in the text report it
 * writes. Nothing is recorded until RenderStatsArm. After that, RenderStatsBeginFrame starts the
 * frame and the texture, blend and batch calls are counted. RenderStatsWriteReport then writes the
 * file, returns its path and switches recording off.
 */
#include <gtest/gtest.h>

#include "device_test_helpers.h"
#include "graphics/render_stats.h"
#include "graphics/surface.h"
#include "graphics/texture_manager.h"
#include "support/read_file.h"
#include "support/work_folder.h"

namespace {

using namespace qz::graphics;

TEST(RenderStats, OneFrameReportWhenArmedOnly)
{
    const qz::testing::TempFolder dir("qz_render_stats_");
    RenderStatsSetFolder(dir.Path().string());
    RenderStatsBeginFrame(); // not armed: nothing is recorded
    EXPECT_EQ(RenderStatsWriteReport(), "");

    qz::core::CTextureManager manager;
    // The first surface is 64x32, and the report names a change to it "#2(64x32)".
    CSurface* a = manager.GetSurfaces().Add(64, 32, 0);
    CSurface* b = manager.GetSurfaces().Add(16, 16, 0);
    RenderStatsArm();
    EXPECT_TRUE(RenderStatsIsOn());
    RenderStatsBeginFrame();
    // The two null changes and three surface changes make the five texture state changes the
    // report counts.
    RenderStatsTextureChange(nullptr);
    RenderStatsTextureChange(nullptr);
    RenderStatsBlendChange(2);
    RenderStatsTextureChange(a);
    Vertex tri[3];
    tri[1].x = 10;
    tri[2].y = 10;
    tri[1].u = 1;
    tri[2].v = 1;
    // Only the first vertex gets a colour: 0xFF102030 is logged as a=255 r=16 g=32 b=48.
    tri[0].diffuse = 0xFF102030u;
    // The report counts this 3-vertex batch of kind 4 as one triangle and logs the later 2-vertex
    // batch of kind 2 as a LineList.
    RenderStatsBatch(4, tri, 3);
    RenderStatsTextureChange(b);
    RenderStatsBatch(2, tri, 2);
    RenderStatsTextureChange(a);
    const std::string path = RenderStatsWriteReport();
    EXPECT_FALSE(RenderStatsIsOn());
    ASSERT_NE(path, "");
    const std::string text = qz::testing::ReadAll(path);
    EXPECT_NE(text.find("Total texture state changes occurs: 5\n"), std::string::npos);
    EXPECT_NE(text.find("Total triangles drawn: 1\n"), std::string::npos);
    EXPECT_NE(text.find("Total sub-optimal texture changes (non-batching): 2\n"), std::string::npos);
    EXPECT_NE(text.find("Total pixels rasterized: 50\n"), std::string::npos);
    EXPECT_NE(text.find("Total texels fetched: 102"), std::string::npos);
    EXPECT_NE(text.find("  1,    0,    0,       0,  2,      0,      0,      0,       0,    0.00, zero texture\n"),
              std::string::npos);
    EXPECT_NE(text.find("texture change: #2(64x32): "), std::string::npos);
    EXPECT_NE(text.find("blend mode change: BlendNormal\n"), std::string::npos);
    EXPECT_NE(text.find("push a LineList with 2 vertices:\n"), std::string::npos);
    EXPECT_NE(text.find("    >x=   0.0 y=   0.0 u=0.00 v=0.00 a=255 r= 16 g= 32 b= 48\n"), std::string::npos);
    EXPECT_NE(text.find("End of render log.\n"), std::string::npos);
}

} // namespace
