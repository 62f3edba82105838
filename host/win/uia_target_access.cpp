#include "uia_target_access.h"

#include "desktop_access_win.h"
#include "uia_interfaces.h"

#include <string>
#include <utility>

namespace velkarion::host::win {

namespace {

// Holds one reference of a COM interface.
template<typename T>
class Com
{
public:
    Com() = default;
    Com(const Com &) = delete;
    Com &operator=(const Com &) = delete;
    Com(Com &&other) noexcept
        : m_p(std::exchange(other.m_p, nullptr))
    {
    }
    Com &operator=(Com &&other) noexcept
    {
        if (this != &other) {
            reset();
            m_p = std::exchange(other.m_p, nullptr);
        }
        return *this;
    }
    ~Com() { reset(); }
    void reset()
    {
        if (m_p)
            m_p->Release();
        m_p = nullptr;
    }
    T **out()
    {
        reset();
        return &m_p;
    }
    void **outVoid() { return reinterpret_cast<void **>(out()); }
    T *operator->() const { return m_p; }
    T *get() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }

private:
    T *m_p = nullptr;
};

// Takes a BSTR's text and frees it; nothing when the call failed.
std::optional<std::u16string> takeText(HRESULT hr, BSTR text)
{
    std::optional<std::u16string> result;
    if (SUCCEEDED(hr))
        result = text ? std::u16string(reinterpret_cast<const char16_t *>(text), SysStringLen(text))
                      : std::u16string();
    SysFreeString(text);
    return result;
}

std::optional<std::u16string> rangeText(IUIAutomationTextRange *range)
{
    BSTR text = nullptr;
    const HRESULT hr = range->GetText(-1, &text);
    return takeText(hr, text);
}

class UiaTargetAccess final : public TargetAccess
{
public:
    UiaTargetAccess()
    {
        const HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        m_comJoined = SUCCEEDED(hr);
        if (FAILED(CoCreateInstance(kClsidCUIAutomation, nullptr, CLSCTX_INPROC_SERVER,
                                    __uuidof(IUIAutomation), m_automation.outVoid())))
            m_automation.reset();
    }

    ~UiaTargetAccess() override
    {
        m_lastElement.reset();
        m_automation.reset();
        if (m_comJoined)
            CoUninitialize();
    }

    bool automationAvailable() override { return bool(m_automation); }
    WindowId foregroundWindow() override { return toWindowId(GetForegroundWindow()); }
    bool windowExists(WindowId window) override { return window != 0 && IsWindow(toHwnd(window)); }
    bool modifierHeld() override { return win::modifierHeld(); }
    std::uint64_t clipboardStamp() override { return clipboardSequence(); }
    bool sendChord(char key) override { return sendCtrlChord(key); }

    // One question to the automation object; nothing to bound.
    std::optional<FocusedField> focusedField(const WorkLimits &) override
    {
        if (!m_automation)
            return std::nullopt;
        Com<IUIAutomationElement> element;
        if (FAILED(m_automation->GetFocusedElement(element.out())) || !element)
            return std::nullopt;
        FocusedField field;
        field.identity = identityOf(element.get());
        readPassword(element.get(), field);
        readValue(element.get(), field);
        readSelection(element.get(), field);
        return field;
    }

private:
    // The same element as the last read keeps its name; the automation object decides sameness.
    std::u16string identityOf(IUIAutomationElement *element)
    {
        BOOL same = FALSE;
        if (!m_lastElement
            || FAILED(m_automation->CompareElements(m_lastElement.get(), element, &same)) || !same)
            ++m_elementNumber;
        element->AddRef();
        *m_lastElement.out() = element;
        const std::string digits = std::to_string(m_elementNumber);
        return u"element " + std::u16string(digits.begin(), digits.end());
    }

    static void readPassword(IUIAutomationElement *element, FocusedField &field)
    {
        VARIANT value;
        VariantInit(&value);
        if (SUCCEEDED(element->GetCurrentPropertyValue(UIA_IsPasswordPropertyId, &value)) && value.vt == VT_BOOL)
            field.password = value.boolVal != VARIANT_FALSE;
        VariantClear(&value);
    }

    static void readValue(IUIAutomationElement *element, FocusedField &field)
    {
        Com<IUIAutomationValuePattern> pattern;
        if (FAILED(element->GetCurrentPatternAs(UIA_ValuePatternId, __uuidof(IUIAutomationValuePattern),
                                                pattern.outVoid()))
            || !pattern)
            return;
        BOOL readOnly = TRUE;
        if (FAILED(pattern->get_CurrentIsReadOnly(&readOnly)) || readOnly)
            return;
        BSTR value = nullptr;
        const HRESULT hr = pattern->get_CurrentValue(&value);
        field.value = takeText(hr, value);
    }

    static void readSelection(IUIAutomationElement *element, FocusedField &field)
    {
        Com<IUIAutomationTextPattern> pattern;
        if (FAILED(element->GetCurrentPatternAs(UIA_TextPatternId, __uuidof(IUIAutomationTextPattern),
                                                pattern.outVoid()))
            || !pattern)
            return;
        Com<IUIAutomationTextRangeArray> ranges;
        int count = 0;
        if (FAILED(pattern->GetSelection(ranges.out())) || !ranges || FAILED(ranges->get_Length(&count)))
            return;
        if (count != 1) {
            field.selectionCount = count;
            return;
        }
        Com<IUIAutomationTextRange> range;
        if (FAILED(ranges->GetElement(0, range.out())) || !range)
            return;
        const std::optional<std::u16string> text = rangeText(range.get());
        if (!text)
            return;
        field.selectionCount = 1;
        field.selectionText = *text;
        // Where the selection lies: the length of the text before it. Without that it can
        // never be recognised again, so a paste over it is refused.
        field.selectionStart = field.selectionEnd = -1;
        Com<IUIAutomationTextRange> document;
        Com<IUIAutomationTextRange> before;
        if (FAILED(pattern->get_DocumentRange(document.out())) || !document
            || FAILED(document->Clone(before.out())) || !before
            || FAILED(before->MoveEndpointByRange(TextPatternRangeEndpoint_End, range.get(),
                                                  TextPatternRangeEndpoint_Start)))
            return;
        if (const std::optional<std::u16string> prefix = rangeText(before.get())) {
            field.selectionStart = static_cast<int>(prefix->size());
            field.selectionEnd = field.selectionStart + static_cast<int>(text->size());
        }
    }

    bool m_comJoined = false;
    Com<IUIAutomation> m_automation;
    Com<IUIAutomationElement> m_lastElement;
    unsigned long long m_elementNumber = 0;
};

} // namespace

std::unique_ptr<TargetAccess> makeUiaTargetAccess()
{
    return std::make_unique<UiaTargetAccess>();
}

} // namespace velkarion::host::win
