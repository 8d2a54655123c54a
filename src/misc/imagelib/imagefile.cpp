#include "misc/imagelib/imagefile.h"

#include <fstream>
#include <iterator>

namespace qz::misc::imagelib {

CImageFile::~CImageFile() = default;

bool CImageFile::Open(const char* path)
{
    if (!path || !*path)
        return false;
    std::ifstream f(path, std::ios::binary);
    if (!f)
        return false;
    m_Bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    m_Data = m_Bytes.data();
    m_Size = m_Bytes.size();
    return true;
}

} // namespace qz::misc::imagelib
