#pragma once

// The UI Automation client interfaces the capture worker calls. A Windows SDK provides them in
// <uiautomation.h>; mingw-w64's copy of that header stops at the provider side and the ids, so
// without them this header declares the few that are used. Each interface lists its methods in
// the documented order up to the last one called; the earlier methods that are never called keep
// their slot as a placeholder (their argument lists do not matter, only their place). Later
// methods are left out: the vtable of the object behind the pointer is longer, never shorter.

#include <windows.h>
#include <objbase.h>
#include <oleauto.h>
// Not <uiautomation.h>: mingw-w64's copy pulls in a C-only header.
#include <uiautomationcore.h>
#include <uiautomationclient.h>

#ifndef __IUIAutomation_INTERFACE_DEFINED__
#define VELKARION_OWN_UIA_DECLARATIONS 1

typedef void *UIA_HWND;

enum TextPatternRangeEndpoint {
    TextPatternRangeEndpoint_Start = 0,
    TextPatternRangeEndpoint_End = 1,
};

struct IUIAutomationElement;
struct IUIAutomationTextRange;

struct IUIAutomation : public IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE CompareElements(IUIAutomationElement *el1, IUIAutomationElement *el2,
                                                      BOOL *areSame) = 0;
    virtual HRESULT STDMETHODCALLTYPE CompareRuntimeIds_placeholder() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetRootElement_placeholder() = 0;
    virtual HRESULT STDMETHODCALLTYPE ElementFromHandle(UIA_HWND hwnd, IUIAutomationElement **element) = 0;
    virtual HRESULT STDMETHODCALLTYPE ElementFromPoint_placeholder() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFocusedElement(IUIAutomationElement **element) = 0;
};
__CRT_UUID_DECL(IUIAutomation, 0x30cbe57d, 0xd9d0, 0x452a, 0xab, 0x13, 0x7a, 0xc5, 0xac, 0x48, 0x25, 0xee)

struct IUIAutomationElement : public IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE SetFocus_placeholder() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetRuntimeId(SAFEARRAY **runtimeId) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindFirst_placeholder() = 0;
    virtual HRESULT STDMETHODCALLTYPE FindAll_placeholder() = 0;
    virtual HRESULT STDMETHODCALLTYPE FindFirstBuildCache_placeholder() = 0;
    virtual HRESULT STDMETHODCALLTYPE FindAllBuildCache_placeholder() = 0;
    virtual HRESULT STDMETHODCALLTYPE BuildUpdatedCache_placeholder() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCurrentPropertyValue(PROPERTYID propertyId, VARIANT *retVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCurrentPropertyValueEx_placeholder() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCachedPropertyValue_placeholder() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCachedPropertyValueEx_placeholder() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCurrentPatternAs(PATTERNID patternId, REFIID riid,
                                                          void **patternObject) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCachedPatternAs_placeholder() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCurrentPattern(PATTERNID patternId, IUnknown **patternObject) = 0;
};
__CRT_UUID_DECL(IUIAutomationElement, 0xd22108aa, 0x8ac5, 0x49a5, 0x83, 0x7b, 0x37, 0xbb, 0xb3, 0xd7, 0x59, 0x1e)

struct IUIAutomationValuePattern : public IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE SetValue_placeholder() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CurrentValue(BSTR *retVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CurrentIsReadOnly(BOOL *retVal) = 0;
};
__CRT_UUID_DECL(IUIAutomationValuePattern, 0xa94cd8b1, 0x0844, 0x4cd6, 0x9d, 0x2d, 0x64, 0x05, 0x37, 0xab, 0x39, 0xe9)

struct IUIAutomationTextRange : public IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE Clone(IUIAutomationTextRange **clonedRange) = 0;
    virtual HRESULT STDMETHODCALLTYPE Compare(IUIAutomationTextRange *range, BOOL *areSame) = 0;
    virtual HRESULT STDMETHODCALLTYPE CompareEndpoints_placeholder() = 0;
    virtual HRESULT STDMETHODCALLTYPE ExpandToEnclosingUnit_placeholder() = 0;
    virtual HRESULT STDMETHODCALLTYPE FindAttribute_placeholder() = 0;
    virtual HRESULT STDMETHODCALLTYPE FindText_placeholder() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAttributeValue_placeholder() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetBoundingRectangles_placeholder() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetEnclosingElement_placeholder() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetText(int maxLength, BSTR *text) = 0;
    virtual HRESULT STDMETHODCALLTYPE Move_placeholder() = 0;
    virtual HRESULT STDMETHODCALLTYPE MoveEndpointByUnit_placeholder() = 0;
    virtual HRESULT STDMETHODCALLTYPE MoveEndpointByRange(TextPatternRangeEndpoint srcEndPoint,
                                                          IUIAutomationTextRange *range,
                                                          TextPatternRangeEndpoint targetEndPoint) = 0;
};
__CRT_UUID_DECL(IUIAutomationTextRange, 0xa543cc6a, 0xf4ae, 0x494b, 0x82, 0x39, 0xc8, 0x14, 0x48, 0x11, 0x87, 0xa8)

struct IUIAutomationTextRangeArray : public IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE get_Length(int *length) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetElement(int index, IUIAutomationTextRange **element) = 0;
};
__CRT_UUID_DECL(IUIAutomationTextRangeArray, 0xce4ae76a, 0xe717, 0x4c98, 0x81, 0xea, 0x47, 0x37, 0x1d, 0x02, 0x8e, 0xb6)

struct IUIAutomationTextPattern : public IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE RangeFromPoint_placeholder() = 0;
    virtual HRESULT STDMETHODCALLTYPE RangeFromChild_placeholder() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSelection(IUIAutomationTextRangeArray **ranges) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetVisibleRanges_placeholder() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_DocumentRange(IUIAutomationTextRange **range) = 0;
};
__CRT_UUID_DECL(IUIAutomationTextPattern, 0x32eba289, 0x3583, 0x42c9, 0x9c, 0x59, 0x3b, 0x6d, 0x9a, 0x1e, 0x9b, 0x6a)

#endif // __IUIAutomation_INTERFACE_DEFINED__

namespace velkarion::host::win {

// The in-process automation object's class, {ff48dba4-60ef-4201-aa87-54103eef594e}.
inline constexpr CLSID kClsidCUIAutomation = { 0xff48dba4, 0x60ef, 0x4201,
                                               { 0xaa, 0x87, 0x54, 0x10, 0x3e, 0xef, 0x59, 0x4e } };

} // namespace velkarion::host::win
