// The worker's UI Automation client against an automation object of the test's own, registered
// for this process under the system's class id: the real capture and paste machine reads a
// field through the same COM calls it makes on Windows, and types into a real Edit control.
// Wine's own automation object cannot be created (see win_capture_test.cpp). Built only with
// this project's own interface declarations, which the fake implements.
#include "poll_loop.h"
#include "win/desktop_access_win.h"
#include "win/uia_interfaces.h"
#include "win/uia_target_access.h"

#include <gtest/gtest.h>

#ifdef VELKARION_OWN_UIA_DECLARATIONS

#include <atomic>
#include <mutex>
#include <vector>

using namespace velkarion::host;
using namespace velkarion::host::win;
using namespace std::chrono_literals;
using velkarion::test::PollLoop;

namespace {

// The focused element the fake automation object shows.
struct FakeDesktop
{
    bool focused = true;
    int elementId = 1;
    std::optional<bool> password = false;
    bool valuePattern = true;
    bool readOnly = false;
    std::u16string value;
    bool textPattern = true;
    std::vector<std::pair<int, int>> selection;
};

FakeDesktop g_desktop;
std::mutex g_mutex; // the automation calls come from the worker thread

template<typename I>
class Object : public I
{
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void **out) override
    {
        if (riid == IID_IUnknown || riid == __uuidof(I)) {
            *out = static_cast<I *>(this);
            this->AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const ULONG left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }
    virtual ~Object() = default;

private:
    std::atomic<ULONG> m_refs = 1;
};

BSTR bstr(const std::u16string &text)
{
    return SysAllocStringLen(reinterpret_cast<const OLECHAR *>(text.data()), static_cast<UINT>(text.size()));
}

class FakeRange final : public Object<IUIAutomationTextRange>
{
public:
    FakeRange(std::u16string text, int start, int end)
        : text(std::move(text)), start(start), end(end)
    {
    }
    HRESULT STDMETHODCALLTYPE Clone(IUIAutomationTextRange **out) override
    {
        *out = new FakeRange(text, start, end);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Compare(IUIAutomationTextRange *other, BOOL *same) override
    {
        auto *o = static_cast<FakeRange *>(other);
        *same = o->start == start && o->end == end;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CompareEndpoints_placeholder() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ExpandToEnclosingUnit_placeholder() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE FindAttribute_placeholder() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE FindText_placeholder() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetAttributeValue_placeholder() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetBoundingRectangles_placeholder() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetEnclosingElement_placeholder() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetText(int maxLength, BSTR *out) override
    {
        if (maxLength != -1)
            return E_INVALIDARG;
        *out = bstr(text.substr(start, end - start));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Move_placeholder() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE MoveEndpointByUnit_placeholder() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE MoveEndpointByRange(TextPatternRangeEndpoint moved, IUIAutomationTextRange *other,
                                                  TextPatternRangeEndpoint to) override
    {
        auto *o = static_cast<FakeRange *>(other);
        const int point = to == TextPatternRangeEndpoint_Start ? o->start : o->end;
        if (moved == TextPatternRangeEndpoint_Start) {
            start = point;
            end = std::max(end, point);
        } else {
            end = point;
            start = std::min(start, point);
        }
        return S_OK;
    }

    std::u16string text;
    int start;
    int end;
};

class FakeRanges final : public Object<IUIAutomationTextRangeArray>
{
public:
    FakeRanges(std::u16string text, std::vector<std::pair<int, int>> ranges)
        : m_text(std::move(text)), m_ranges(std::move(ranges))
    {
    }
    HRESULT STDMETHODCALLTYPE get_Length(int *length) override
    {
        *length = static_cast<int>(m_ranges.size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetElement(int index, IUIAutomationTextRange **out) override
    {
        *out = new FakeRange(m_text, m_ranges.at(index).first, m_ranges.at(index).second);
        return S_OK;
    }

private:
    std::u16string m_text;
    std::vector<std::pair<int, int>> m_ranges;
};

class FakeTextPattern final : public Object<IUIAutomationTextPattern>
{
public:
    HRESULT STDMETHODCALLTYPE RangeFromPoint_placeholder() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RangeFromChild_placeholder() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetSelection(IUIAutomationTextRangeArray **out) override
    {
        std::lock_guard lock(g_mutex);
        *out = new FakeRanges(g_desktop.value, g_desktop.selection);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetVisibleRanges_placeholder() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_DocumentRange(IUIAutomationTextRange **out) override
    {
        std::lock_guard lock(g_mutex);
        *out = new FakeRange(g_desktop.value, 0, static_cast<int>(g_desktop.value.size()));
        return S_OK;
    }
};

class FakeValuePattern final : public Object<IUIAutomationValuePattern>
{
public:
    HRESULT STDMETHODCALLTYPE SetValue_placeholder() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_CurrentValue(BSTR *out) override
    {
        std::lock_guard lock(g_mutex);
        *out = bstr(g_desktop.value);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_CurrentIsReadOnly(BOOL *out) override
    {
        std::lock_guard lock(g_mutex);
        *out = g_desktop.readOnly;
        return S_OK;
    }
};

class FakeElement final : public Object<IUIAutomationElement>
{
public:
    explicit FakeElement(int id)
        : id(id)
    {
    }
    HRESULT STDMETHODCALLTYPE SetFocus_placeholder() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetRuntimeId(SAFEARRAY **) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE FindFirst_placeholder() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE FindAll_placeholder() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE FindFirstBuildCache_placeholder() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE FindAllBuildCache_placeholder() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE BuildUpdatedCache_placeholder() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetCurrentPropertyValue(PROPERTYID property, VARIANT *out) override
    {
        std::lock_guard lock(g_mutex);
        VariantInit(out);
        if (property != UIA_IsPasswordPropertyId || !g_desktop.password)
            return E_FAIL;
        out->vt = VT_BOOL;
        out->boolVal = *g_desktop.password ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetCurrentPropertyValueEx_placeholder() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetCachedPropertyValue_placeholder() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetCachedPropertyValueEx_placeholder() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetCurrentPatternAs(PATTERNID pattern, REFIID riid, void **out) override
    {
        std::lock_guard lock(g_mutex);
        *out = nullptr;
        if (pattern == UIA_ValuePatternId && riid == __uuidof(IUIAutomationValuePattern) && g_desktop.valuePattern)
            *out = static_cast<IUIAutomationValuePattern *>(new FakeValuePattern);
        else if (pattern == UIA_TextPatternId && riid == __uuidof(IUIAutomationTextPattern) && g_desktop.textPattern)
            *out = static_cast<IUIAutomationTextPattern *>(new FakeTextPattern);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetCachedPatternAs_placeholder() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetCurrentPattern(PATTERNID, IUnknown **) override { return E_NOTIMPL; }

    const int id;
};

class FakeAutomation final : public Object<IUIAutomation>
{
public:
    HRESULT STDMETHODCALLTYPE CompareElements(IUIAutomationElement *a, IUIAutomationElement *b, BOOL *same) override
    {
        *same = static_cast<FakeElement *>(a)->id == static_cast<FakeElement *>(b)->id;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CompareRuntimeIds_placeholder() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetRootElement_placeholder() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ElementFromHandle(UIA_HWND, IUIAutomationElement **) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ElementFromPoint_placeholder() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetFocusedElement(IUIAutomationElement **out) override
    {
        std::lock_guard lock(g_mutex);
        *out = g_desktop.focused ? new FakeElement(g_desktop.elementId) : nullptr;
        return g_desktop.focused ? S_OK : E_FAIL;
    }
};

class FakeFactory final : public Object<IClassFactory>
{
public:
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown *outer, REFIID riid, void **out) override
    {
        *out = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        auto *automation = new FakeAutomation;
        const HRESULT hr = automation->QueryInterface(riid, out);
        automation->Release();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

// A real window with an Edit control in front, the fake automation object registered, and the
// host's machine around them.
class UiaFakeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
        factory = new FakeFactory;
        ASSERT_EQ(CoRegisterClassObject(kClsidCUIAutomation, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                        &cookie),
                  S_OK);
        frame = CreateWindowExW(0, L"STATIC", L"Notes", WS_OVERLAPPEDWINDOW, 100, 100, 500, 200, nullptr, nullptr,
                                nullptr, nullptr);
        edit = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, 10, 10, 400, 30,
                               frame, nullptr, nullptr, nullptr);
        ShowWindow(frame, SW_SHOW);
        SetForegroundWindow(frame);
        SetFocus(edit);
        ASSERT_TRUE(loop.runUntil([&] { return GetForegroundWindow() == frame && GetFocus() == edit; }, 10s));
        desktop = std::make_unique<DesktopAccessWin>(frame);
        CapturePaste::WindowHooks hooks {
            [](WindowId window) { return window == WindowId(0x7fff0001); },
            [] {},
            [this] { ++shown; },
            [this](PollTimer timer, bool run) { loop.setTimer(timer, run, timings.poll); },
        };
        machine = std::make_unique<CapturePaste>(*desktop, std::make_unique<CaptureWorker>(makeUiaTargetAccess),
                                                 hooks, timings);
        loop.setMachine(machine.get());
        machine->captured = [this](const CaptureCall &c) { captures.push_back(c); };
        machine->failed = [this](const std::string &m) { errors.push_back(m); };
    }

    void TearDown() override
    {
        machine.reset();
        DestroyWindow(frame);
        CoRevokeClassObject(cookie);
        factory->Release();
        CoUninitialize();
    }

    // Shows `text` with `selection` in both the fake element and the real control.
    void show(const std::u16string &text, std::vector<std::pair<int, int>> selection)
    {
        {
            std::lock_guard lock(g_mutex);
            g_desktop = {};
            g_desktop.value = text;
            g_desktop.selection = selection;
        }
        SetWindowTextW(edit, reinterpret_cast<const wchar_t *>(text.c_str()));
        if (selection.size() == 1)
            SendMessageW(edit, EM_SETSEL, selection[0].first, selection[0].second);
        else
            SendMessageW(edit, EM_SETSEL, 0, -1); // Wine's Edit control ignores Ctrl+A
    }

    template<typename F>
    void change(F f)
    {
        std::lock_guard lock(g_mutex);
        f(g_desktop);
    }

    std::optional<CaptureCall> capture()
    {
        captures.clear();
        errors.clear();
        machine->startCapture();
        loop.runUntil([&] { return !captures.empty() || !errors.empty(); }, 10s);
        return captures.empty() ? std::nullopt : std::optional(captures.front());
    }

    std::optional<PasteReply> paste(const std::u16string &text, const std::string &token)
    {
        std::optional<PasteReply> reply;
        machine->paste({ text, token }, [&](PasteReply r) { reply = r; });
        loop.runUntil([&] { return reply.has_value(); }, 10s);
        return reply;
    }

    std::u16string editText()
    {
        wchar_t buffer[4096] = {};
        const int length = GetWindowTextW(edit, buffer, 4096);
        return std::u16string(reinterpret_cast<const char16_t *>(buffer), length);
    }

    PollLoop loop;
    FakeFactory *factory = nullptr;
    DWORD cookie = 0;
    HWND frame = nullptr;
    HWND edit = nullptr;
    HostTimings timings;
    std::unique_ptr<DesktopAccessWin> desktop;
    std::unique_ptr<CapturePaste> machine;
    std::vector<CaptureCall> captures;
    std::vector<std::string> errors;
    int shown = 0;
};

} // namespace

TEST_F(UiaFakeTest, WhatTheFocusedElementGivesTheCapture)
{
    ASSERT_TRUE(desktop->writeClipboard(u"clip"));
    const std::u16string longText(3001, u'x');
    const std::u16string pairAtCut = std::u16string(2999, u'x') + u"😀";
    struct Case
    {
        const char *what;
        std::function<void(FakeDesktop &)> setup;
        std::u16string text; // empty: the error call
        const char *source;
        bool token;
        bool truncated;
    };
    const Case cases[] = {
        { "selection wins", [](FakeDesktop &d) { d.value = u"hello big world"; d.selection = { { 6, 9 } }; },
          u"big", "selection", true, false },
        { "whole field", [](FakeDesktop &d) { d.value = u"hello big world"; }, u"hello big world", "field", true, false },
        { "two selections", [](FakeDesktop &d) { d.value = u"ab"; d.selection = { { 0, 1 }, { 1, 2 } }; },
          u"ab", "field", true, false },
        { "3001 units", [&](FakeDesktop &d) { d.value = longText; }, longText.substr(0, 3000), "field", false, true },
        { "high surrogate at the cut", [&](FakeDesktop &d) { d.value = pairAtCut; }, pairAtCut.substr(0, 2999),
          "field", false, true },
        { "read-only field", [](FakeDesktop &d) { d.value = u"label"; d.readOnly = true; d.textPattern = false; },
          u"clip", "clipboard", false, false },
        { "no patterns", [](FakeDesktop &d) { d.valuePattern = d.textPattern = false; }, u"clip", "clipboard", false,
          false },
        { "no focused element", [](FakeDesktop &d) { d.focused = false; }, u"clip", "clipboard", false, false },
        { "password", [](FakeDesktop &d) { d.value = u"hunter2"; d.password = true; }, u"", "", false, false },
        { "password unknown", [](FakeDesktop &d) { d.value = u"hunter2"; d.password.reset(); }, u"", "", false, false },
    };
    for (const Case &c : cases) {
        change([&](FakeDesktop &d) {
            d = {};
            c.setup(d);
        });
        const std::optional<CaptureCall> call = capture();
        if (c.text.empty()) {
            EXPECT_FALSE(call) << c.what;
            EXPECT_EQ(errors, std::vector<std::string> { kCaptureFailed }) << c.what;
            continue;
        }
        ASSERT_TRUE(call) << c.what;
        EXPECT_TRUE(call->text == c.text) << c.what << ": " << call->text.size() << " units";
        EXPECT_EQ(call->source, c.source) << c.what;
        EXPECT_EQ(!call->token.empty(), c.token) << c.what;
        EXPECT_EQ(call->truncated, c.truncated) << c.what;
    }
}

TEST_F(UiaFakeTest, APasteGoesIntoTheSameFieldOnlyWhileNothingChanged)
{
    struct Case
    {
        const char *what;
        std::u16string text;
        std::vector<std::pair<int, int>> selection;
        std::function<void(FakeDesktop &)> change;
        std::u16string after; // the control's text afterwards
    };
    const auto nothing = [](FakeDesktop &) {};
    const Case cases[] = {
        { "selection", u"hello big world", { { 6, 9 } }, nothing, u"hello large world" },
        { "whole field", u"hello", {}, nothing, u"large" },
        { "field edited", u"hello", {}, [](FakeDesktop &d) { d.value = u"hello!"; }, u"hello" },
        { "other element", u"hello", {}, [](FakeDesktop &d) { d.elementId = 2; }, u"hello" },
        { "focus gone", u"hello", {}, [](FakeDesktop &d) { d.focused = false; }, u"hello" },
        { "now a password", u"hello", {}, [](FakeDesktop &d) { d.password = true; }, u"hello" },
        // The same text selected elsewhere in the field.
        { "selection moved", u"big big", { { 0, 3 } }, [](FakeDesktop &d) { d.selection = { { 4, 7 } }; }, u"big big" },
        { "selection gone", u"hello big world", { { 6, 9 } }, [](FakeDesktop &d) { d.selection.clear(); },
          u"hello big world" },
    };
    for (const Case &c : cases) {
        show(c.text, c.selection);
        const std::optional<CaptureCall> call = capture();
        ASSERT_TRUE(call) << c.what;
        ASSERT_FALSE(call->token.empty()) << c.what;
        change(c.change);
        const bool expected = c.after != c.text;
        EXPECT_EQ(paste(u"large", call->token), expected ? PasteReply::Pasted : PasteReply::CopiedOnly) << c.what;
        EXPECT_TRUE(loop.runUntil([&] { return editText() == c.after; }, expected ? 10s : 0s)) << c.what;
        EXPECT_TRUE(desktop->clipboardText() == std::optional<std::u16string>(u"large")) << c.what;
        // Once only: the same token again is a copy.
        EXPECT_EQ(paste(u"again", call->token), PasteReply::CopiedOnly) << c.what;
    }
}

#endif // VELKARION_OWN_UIA_DECLARATIONS
