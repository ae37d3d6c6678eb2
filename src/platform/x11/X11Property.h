#pragma once

#include <QByteArray>

#include <X11/Xlib.h>

#include <memory>
#include <vector>

// One window property, read whole in one round trip; Xlib's copy of the data is freed with the object.
class X11Property
{
public:
    // Reads the property unless it holds more than maxBytes (then tooLarge() is true and nothing is
    // kept). With deleteAfter the server deletes the property once it has been read whole.
    X11Property(Display *display, Window window, Atom property, bool deleteAfter, qint64 maxBytes);

    bool exists() const { return m_type != None; }
    bool tooLarge() const { return m_tooLarge; }
    Atom type() const { return m_type; }
    // 8, 16 or 32; 0 when the property does not exist.
    int format() const { return m_format; }
    bool isEmpty() const { return m_items == 0; }
    // The data of an 8-bit property.
    QByteArray bytes() const;
    // The items of a 32-bit property of atoms.
    std::vector<Atom> atoms() const;

private:
    struct XFreeDeleter
    {
        void operator()(unsigned char *data) const;
    };

    std::unique_ptr<unsigned char, XFreeDeleter> m_data;
    Atom m_type = None;
    int m_format = 0;
    unsigned long m_items = 0;
    bool m_tooLarge = false;
};
