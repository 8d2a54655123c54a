/*
 * Implements an event query as an OpenGL fence: Issue replaces any earlier fence with one placed
 * after the commands queued so far, and GetData polls that fence without waiting.
 */
#include "platforms/gl/gl_query.h"

#include "platforms/gl/gl_device.h"

namespace qz::device {

Result CGLQuery::Issue(uint32_t flags)
{
    CGLDevice* device = *m_Link;
    if (!device || device->IsLost())
        return ErrDeviceLost;
    // A second Issue drops the earlier fence, so GetData always tests the latest one.
    if (m_Fence)
        glDeleteSync(m_Fence);
    m_Fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    return Ok;
}

Result CGLQuery::GetData(void*, uint32_t, uint32_t flags)
{
    CGLDevice* device = *m_Link;
    if (!device || device->IsLost())
        return ErrDeviceLost;
    if (!m_Fence)
        return ErrInvalidCall;
    // A zero timeout makes this a poll; with GetDataFlush the queued commands are flushed first so
    // the fence can signal.
    GLenum r = glClientWaitSync(m_Fence, (flags & GetDataFlush) ? GL_SYNC_FLUSH_COMMANDS_BIT : 0, 0);
    if (r == GL_TIMEOUT_EXPIRED)
        return ResultFalse;
    return r == GL_WAIT_FAILED ? ErrDeviceLost : Ok;
}

CGLQuery::~CGLQuery()
{
    // The fence is deleted only while the link still gives a device.
    if (*m_Link && m_Fence)
        glDeleteSync(m_Fence);
}

} // namespace qz::device
