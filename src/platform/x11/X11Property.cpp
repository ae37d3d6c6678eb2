#include "platform/x11/X11Property.h"

X11Property::X11Property(Display *display, Window window, Atom property, bool deleteAfter, qint64 maxBytes)
{
    unsigned long bytesAfter = 0;
    unsigned char *data = nullptr;
    // The length is counted in 32-bit units; one more than the limit tells an oversized property apart.
    const long length = long(maxBytes / 4 + 1);
    if (XGetWindowProperty(display, window, property, 0, length, deleteAfter ? True : False, AnyPropertyType,
                           &m_type, &m_format, &m_items, &bytesAfter, &data)
        != Success) {
        m_type = None;
        return;
    }
    m_data.reset(data);
    const qint64 size = qint64(m_items) * (m_format / 8) + qint64(bytesAfter);
    if (bytesAfter > 0 || size > maxBytes) {
        m_tooLarge = true;
        m_data.reset();
        m_items = 0;
    }
}

QByteArray X11Property::bytes() const
{
    if (m_format != 8 || !m_data)
        return {};
    return QByteArray(reinterpret_cast<const char *>(m_data.get()), qsizetype(m_items));
}

std::vector<Atom> X11Property::atoms() const
{
    if (m_format != 32 || !m_data)
        return {};
    // Xlib hands 32-bit items over as longs, whatever the size of long.
    const auto *items = reinterpret_cast<const Atom *>(m_data.get());
    return std::vector<Atom>(items, items + m_items);
}

void X11Property::XFreeDeleter::operator()(unsigned char *data) const
{
    XFree(data);
}
