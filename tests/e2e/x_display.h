#pragma once
// The test run's X display seen from a test: its windows found by name and read back.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qz::testing {

// Other tests share the X server and open and close windows while the tree is searched: a window
// that vanishes between two requests is an error to skip, not a reason to end the process (the
// default handler exits).
inline int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

// A window's pixels as 0xRRGGBB words, read from the X server.
class XFrame {
public:
    XFrame() : m_Display(XOpenDisplay(nullptr)) { XSetErrorHandler(&IgnoreXErrors); }
    ~XFrame()
    {
        if (m_Display)
            XCloseDisplay(m_Display);
    }
    bool HasDisplay() const { return m_Display != nullptr; }

    // The first mapped window whose name starts with `title`, searched from the root.
    Window Find(const std::string& title) { return m_Display ? Search(DefaultRootWindow(m_Display), title) : 0; }

    // Asks the window to close as a window manager's close button does.
    void Close(Window w)
    {
        if (!m_Display || !w)
            return;
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = w;
        event.xclient.message_type = XInternAtom(m_Display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(XInternAtom(m_Display, "WM_DELETE_WINDOW", False));
        XSendEvent(m_Display, w, False, NoEventMask, &event);
        XFlush(m_Display);
    }

    bool Grab(Window w, std::vector<uint32_t>& pixels, int& width, int& height)
    {
        XWindowAttributes a;
        if (!XGetWindowAttributes(m_Display, w, &a) || a.map_state != IsViewable)
            return false;
        XImage* image = XGetImage(m_Display, w, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
        if (!image)
            return false;
        width = a.width;
        height = a.height;
        pixels.resize(size_t(width) * size_t(height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels[size_t(y) * size_t(width) + size_t(x)] = uint32_t(XGetPixel(image, x, y)) & 0xFFFFFFu;
        XDestroyImage(image);
        return true;
    }

    // The window's icon (_NET_WM_ICON: width, height, then 0xAARRGGBB pixels, rows top first);
    // false when it has none.
    bool Icon(Window w, std::vector<uint32_t>& argb, int& width, int& height)
    {
        const Atom icon = XInternAtom(m_Display, "_NET_WM_ICON", True);
        if (!icon)
            return false;
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(m_Display, w, icon, 0, 1 << 20, False, AnyPropertyType, &type, &format, &count, &after,
                               &data) != Success ||
            !data)
            return false;
        // Format 32 arrives as longs, whatever their size.
        const unsigned long* items = reinterpret_cast<const unsigned long*>(data);
        bool ok = format == 32 && count >= 2;
        if (ok) {
            width = int(items[0]);
            height = int(items[1]);
            ok = width > 0 && height > 0 && count >= 2 + size_t(width) * size_t(height);
            if (ok)
                argb.assign(items + 2, items + 2 + size_t(width) * size_t(height));
        }
        XFree(data);
        return ok;
    }

private:
    Window Search(Window w, const std::string& title)
    {
        XWindowAttributes a;
        if (Name(w).rfind(title, 0) == 0 && XGetWindowAttributes(m_Display, w, &a) && a.map_state == IsViewable)
            return w;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(m_Display, w, &root, &parent, &children, &count))
            return 0;
        Window found = 0;
        for (unsigned i = 0; i < count && !found; ++i)
            found = Search(children[i], title);
        if (children)
            XFree(children);
        return found;
    }

    // The window's name as its bytes: SDL's message boxes name theirs in UTF-8, which XFetchName
    // does not read, and converting would need a locale; the names searched for are ASCII.
    std::string Name(Window w)
    {
        XTextProperty property{};
        if (!XGetWMName(m_Display, w, &property) || !property.value)
            return {};
        std::string name;
        if (property.format == 8)
            name.assign(reinterpret_cast<const char*>(property.value), property.nitems);
        XFree(property.value);
        return name;
    }

    Display* m_Display;
};

} // namespace qz::testing
