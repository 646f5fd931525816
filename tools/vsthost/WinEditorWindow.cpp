/*
 * Opens the top-level Win32 window that an editor is embedded into, logs the key presses that
 * reach it and saves its client area as a PNG. create links the window's user data to the key
 * list, and the window procedure fills that list while pumpEvents dispatches messages. Windows
 * delivers messages to the thread that created the window, so create, pumpEvents and destroy
 * belong on one thread. saveScreenshot copies the pixels through a memory bitmap and passes them
 * to a small PNG writer, which builds the whole file in memory before writing it.
 */
#include "WinEditorWindow.h"

#include "WideText.h"

#ifndef NOMINMAX
 #define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace
{
const wchar_t* const windowClassName = L"QuorixVstHostEditor";

HWND asWindow (void* window)
{
    return static_cast<HWND> (window);
}

/** The window's procedure: the keys it gets go to the list its user data points at. */
LRESULT CALLBACK recordKeys (HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Null for messages that arrive during CreateWindowExW, because create sets the pointer after
    // that call returns.
    auto* keys = reinterpret_cast<std::vector<unsigned>*> (GetWindowLongPtrW (window, GWLP_USERDATA));

    if (keys != nullptr && message == WM_KEYDOWN)
        keys->push_back ((unsigned) wParam);

    return DefWindowProcW (window, message, wParam, lParam);
}

bool registerWindowClass()
{
    // The static initialiser runs once, so a second window reuses the class and a failed
    // registration stays false.
    static const bool registered = [] {
        WNDCLASSEXW windowClass {};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = recordKeys;
        windowClass.hInstance = GetModuleHandleW (nullptr);
        windowClass.hCursor = LoadCursorW (nullptr, (LPCWSTR) IDC_ARROW);
        // Magenta, so that a screenshot shows any part the editor left unpainted.
        windowClass.hbrBackground = CreateSolidBrush (RGB (255, 0, 255));
        windowClass.lpszClassName = windowClassName;
        return RegisterClassExW (&windowClass) != 0;
    }();

    return registered;
}

// Grows a client size by the caption and borders of the style; FALSE means no menu bar. The result
// can start at negative coordinates, so callers take right - left and bottom - top as the size.
RECT outerRectFor (int width, int height, DWORD style)
{
    RECT rect { 0, 0, width, height };
    AdjustWindowRectEx (&rect, style, FALSE, 0);
    return rect;
}

// --- a PNG writer that needs no zlib: stored (uncompressed) deflate blocks ------------------

uint32_t crc32Of (const unsigned char* data, size_t size, uint32_t crc = 0)
{
    // Entry n holds the effect of eight single-bit steps on byte n, so the loop below needs one
    // lookup per byte.
    static const std::vector<uint32_t> table = [] {
        std::vector<uint32_t> t (256);

        for (uint32_t n = 0; n < 256; ++n)
        {
            uint32_t c = n;

            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;

            t[n] = c;
        }

        return t;
    }();

    // Inverting here and again on return lets an earlier result be passed in as crc to continue
    // over more data.
    crc = ~crc;

    for (size_t i = 0; i < size; ++i)
        crc = table[(crc ^ data[i]) & 0xff] ^ (crc >> 8);

    return ~crc;
}

void appendBigEndian (std::vector<unsigned char>& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back ((unsigned char) (value >> shift));
}

// A PNG chunk is length, type, data and CRC. The length counts the data alone but the CRC covers
// type and data, hence the joined buffer. type must point at no fewer than four characters.
void appendChunk (std::vector<unsigned char>& out, const char* type, const std::vector<unsigned char>& data)
{
    appendBigEndian (out, (uint32_t) data.size());
    std::vector<unsigned char> typed (type, type + 4);
    typed.insert (typed.end(), data.begin(), data.end());
    out.insert (out.end(), typed.begin(), typed.end());
    appendBigEndian (out, crc32Of (typed.data(), typed.size()));
}

std::vector<unsigned char> storedZlibStream (const std::vector<unsigned char>& raw)
{
    std::vector<unsigned char> out { 0x78, 0x01 };
    size_t offset = 0;

    // A stored block holds at most 65535 bytes: 70000 bytes become one block of 65535 with flag 0
    // and a last one of 4465 with flag 1. Testing at the end gives empty input its one final
    // block.
    do
    {
        const size_t length = std::min<size_t> (raw.size() - offset, 65535);
        const bool last = offset + length == raw.size();
        out.push_back (last ? 1 : 0);
        // The length goes out low byte first, then its complement: 4465 is 0x1171, written as 71
        // 11 8e ee.
        out.push_back ((unsigned char) (length & 0xff));
        out.push_back ((unsigned char) (length >> 8));
        out.push_back ((unsigned char) (~length & 0xff));
        out.push_back ((unsigned char) ((~length >> 8) & 0xff));
        out.insert (out.end(), raw.begin() + (std::ptrdiff_t) offset, raw.begin() + (std::ptrdiff_t) (offset + length));
        offset += length;
    } while (offset < raw.size());

    // Adler-32 of the uncompressed data, a summing the bytes and b the values of a. A single byte
    // 5 gives a = 6 and b = 6, stored as 00 06 00 06.
    uint32_t a = 1, b = 0;

    for (unsigned char byte : raw)
    {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }

    appendBigEndian (out, (b << 16) | a);
    return out;
}

/** rgb: width * height pixels, 3 bytes each, top row first. */
bool writePng (const std::string& path, int width, int height, const std::vector<unsigned char>& rgb)
{
    std::vector<unsigned char> raw;
    // Each row takes one filter byte besides its pixels: 2 x 2 pixels need 2 * (6 + 1) = 14 bytes.
    raw.reserve ((size_t) height * ((size_t) width * 3 + 1));

    for (int y = 0; y < height; ++y)
    {
        raw.push_back (0); // no filter
        const auto row = rgb.begin() + (std::ptrdiff_t) y * width * 3;
        raw.insert (raw.end(), row, row + width * 3);
    }

    std::vector<unsigned char> png { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    std::vector<unsigned char> header;
    appendBigEndian (header, (uint32_t) width);
    appendBigEndian (header, (uint32_t) height);
    header.insert (header.end(), { 8, 2, 0, 0, 0 }); // 8-bit RGB
    appendChunk (png, "IHDR", header);
    appendChunk (png, "IDAT", storedZlibStream (raw));
    appendChunk (png, "IEND", {});

    FILE* file = _wfopen (widen (path).c_str(), L"wb");

    if (file == nullptr)
        return false;

    // fclose flushes what is still buffered, so its result counts too. It stands first in the
    // condition so that the file is closed even after a short write.
    const bool written = std::fwrite (png.data(), 1, png.size(), file) == png.size();
    return std::fclose (file) == 0 && written;
}
} // namespace

WinEditorWindow::~WinEditorWindow()
{
    destroy();
}

bool WinEditorWindow::create (int width, int height, const std::string& title)
{
    if (! registerWindowClass())
        return false;

    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    const RECT outer = outerRectFor (width, height, style);
    window = CreateWindowExW (0, windowClassName, widen (title).c_str(), style, 0, 0,
                              outer.right - outer.left, outer.bottom - outer.top,
                              nullptr, nullptr, GetModuleHandleW (nullptr), nullptr);

    if (window == nullptr)
        return false;

    // The window now holds the address of a member, so this object has to stay in place for as
    // long as the window exists.
    SetWindowLongPtrW (asWindow (window), GWLP_USERDATA, reinterpret_cast<LONG_PTR> (&keys));
    keys.clear();

    ShowWindow (asWindow (window), SW_SHOWNORMAL);
    UpdateWindow (asWindow (window));
    return true;
}

void WinEditorWindow::destroy()
{
    if (window == nullptr)
        return;

    DestroyWindow (asWindow (window));
    // Clearing the handle makes a second call, such as the destructor's after an explicit destroy,
    // return at once.
    window = nullptr;
    pumpEvents();
}

void WinEditorWindow::resize (int width, int height)
{
    if (window == nullptr)
        return;

    RECT client {};
    GetClientRect (asWindow (window), &client);

    // A client rectangle starts at 0, 0, so right and bottom are its width and height.
    if (client.right == width && client.bottom == height)
        return;

    const RECT outer = outerRectFor (width, height, (DWORD) GetWindowLongW (asWindow (window), GWL_STYLE));
    SetWindowPos (asWindow (window), nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                  SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void WinEditorWindow::pumpEvents()
{
    MSG message;

    // PeekMessageW returns at once when the queue is empty, so this never waits for a message.
    while (PeekMessageW (&message, nullptr, 0, 0, PM_REMOVE))
    {
        TranslateMessage (&message);
        DispatchMessageW (&message);
    }
}

void WinEditorWindow::takeFocus()
{
    if (window == nullptr)
        return;

    SetForegroundWindow (asWindow (window));
    SetActiveWindow (asWindow (window));
    SetFocus (asWindow (window));
    pumpEvents();
}

bool WinEditorWindow::hasFocus() const
{
    // GetFocus reports the focus of the calling thread, so a call from another thread would not
    // see this window's.
    return window != nullptr && GetFocus() == asWindow (window);
}

void WinEditorWindow::clientToScreen (int& x, int& y) const
{
    POINT point { x, y };
    ClientToScreen (asWindow (window), &point);
    x = point.x;
    y = point.y;
}

int WinEditorWindow::childCount() const
{
    int count = 0;

    for (HWND child = GetWindow (asWindow (window), GW_CHILD); child != nullptr; child = GetWindow (child, GW_HWNDNEXT))
        ++count;

    return count;
}

bool WinEditorWindow::saveScreenshot (const std::string& pngPath) const
{
    if (window == nullptr)
        return false;

    RECT client {};
    GetClientRect (asWindow (window), &client);
    const int width = client.right, height = client.bottom;

    if (width <= 0 || height <= 0)
        return false;

    HDC windowDc = GetDC (asWindow (window));
    HDC memoryDc = CreateCompatibleDC (windowDc);

    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top row first
    info.bmiHeader.biPlanes = 1;
    // DIB rows are padded to four bytes; with four bytes a pixel there is no padding, and the loop
    // below can index pixels without regard to rows.
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;

    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection (windowDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool copied = false;

    if (bitmap != nullptr)
    {
        HGDIOBJ previous = SelectObject (memoryDc, bitmap);
        copied = BitBlt (memoryDc, 0, 0, width, height, windowDc, 0, 0, SRCCOPY | CAPTUREBLT) != 0;
        // GDI may batch its drawing, so it is flushed before bits is read directly.
        GdiFlush();
        // A bitmap cannot be deleted while it is selected into a device context.
        SelectObject (memoryDc, previous);
    }

    std::vector<unsigned char> rgb;

    if (copied)
    {
        // The pixel memory belongs to the bitmap, so it is copied out before DeleteObject. Its
        // bytes run blue, green, red, unused; the loop turns them into red, green, blue.
        const auto* bgrx = static_cast<const unsigned char*> (bits);
        rgb.reserve ((size_t) width * (size_t) height * 3);

        for (size_t i = 0; i < (size_t) width * (size_t) height; ++i)
        {
            rgb.push_back (bgrx[i * 4 + 2]);
            rgb.push_back (bgrx[i * 4 + 1]);
            rgb.push_back (bgrx[i * 4 + 0]);
        }
    }

    if (bitmap != nullptr)
        DeleteObject (bitmap);

    DeleteDC (memoryDc);
    ReleaseDC (asWindow (window), windowDc);

    return copied && writePng (pngPath, width, height, rgb);
}
