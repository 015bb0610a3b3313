// SPDX-License-Identifier: MIT
#include "win32/profile_box_accessible.h"

#include "window/window_design.h"
#include "core/wide_text.h"

#include <oleacc.h>

#include <string>

namespace optswitch {

namespace {

// IAccessible's interface id, spelled out: the MinGW import library's IID_IAccessible is no data.
constexpr GUID AccessibleInterface {0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

// True only when the question is about the box itself (a VT_I4 holding CHILDID_SELF); any other
// child id, such as a list entry or another variant type, goes to the system's object.
bool IsSelf(const VARIANT& child)
{
    return child.vt == VT_I4 && child.lVal == CHILDID_SELF;
}

// Hands `text` out as a new BSTR that the caller then owns; a null out-pointer gives E_POINTER and
// a failed allocation gives E_OUTOFMEMORY.
HRESULT GiveText(const std::wstring& text, BSTR* result)
{
    if (!result)
        return E_POINTER;
    *result = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *result ? S_OK : E_OUTOFMEMORY;
}

// The system's object for the box, with its own name and value for the box itself; every other
// question (the role, the state, the place, the list and its entries) is the system's object's.
class ProfileBoxObject final : public IAccessible {
public:
    // Takes over the one reference on `standard` that the caller holds; the destructor gives it
    // back.
    ProfileBoxObject(HWND box, IAccessible* standard)
        : box_(box)
        , standard_(standard)
    {
    }
    ProfileBoxObject(const ProfileBoxObject&) = delete;
    ProfileBoxObject& operator=(const ProfileBoxObject&) = delete;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override
    {
        if (!object)
            return E_POINTER;
        // IUnknown, IDispatch and IAccessible all resolve to this object, so a client that asks
        // for any of them reaches the overridden name and value; the AddRef covers the pointer
        // handed out.
        if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IDispatch) || IsEqualIID(id, AccessibleInterface)) {
            *object = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        // What else the system's object offers (its window, its entries to enumerate).
        return standard_->QueryInterface(id, object);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references_)); }
    // The interlocked count stays right even if clients call from several threads; reaching zero
    // deletes the object.
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The result comes from the decrement, not from references_, because the object may
        // already be gone.
        const LONG left = InterlockedDecrement(&references_);
        if (left == 0)
            delete this;
        return static_cast<ULONG>(left);
    }

    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override { return standard_->GetTypeInfoCount(count); }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override
    {
        return standard_->GetTypeInfo(index, locale, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID id, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override
    {
        return standard_->GetIDsOfNames(id, names, count, locale, ids);
    }
    // IDispatch goes wholly to the system's object.
    HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID id, LCID locale, WORD flags, DISPPARAMS* parameters, VARIANT* result,
        EXCEPINFO* exception, UINT* wrong) override
    {
        return standard_->Invoke(member, id, locale, flags, parameters, result, exception, wrong);
    }

    // IAccessible: the name and value of the box itself are ours.
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override
    {
        if (IsSelf(child))
            return GiveText(WideText(design::ProfileBoxName), name);
        return standard_->get_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override
    {
        if (IsSelf(child)) {
            // One extra character leaves room for the terminating null that GetWindowTextW writes.
            // The string is then cut to the count actually copied: for "Work", the buffer holds 5,
            // the call returns 4, and the text keeps 4 characters.
            std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(box_)) + 1, L'\0');
            text.resize(static_cast<std::size_t>(GetWindowTextW(box_, text.data(), static_cast<int>(text.size()))));
            return GiveText(text, value);
        }
        return standard_->get_accValue(child, value);
    }

    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override { return standard_->get_accParent(parent); }
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override { return standard_->get_accChildCount(count); }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override { return standard_->get_accChild(child, object); }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override { return standard_->get_accDescription(child, text); }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override { return standard_->get_accRole(child, role); }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override { return standard_->get_accState(child, state); }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* text) override { return standard_->get_accHelp(child, text); }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override
    {
        return standard_->get_accHelpTopic(file, child, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* text) override
    {
        return standard_->get_accKeyboardShortcut(child, text);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override { return standard_->get_accFocus(child); }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override { return standard_->get_accSelection(children); }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* text) override
    {
        return standard_->get_accDefaultAction(child, text);
    }
    HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override { return standard_->accSelect(flags, child); }
    HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) override
    {
        return standard_->accLocation(left, top, width, height, child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override
    {
        return standard_->accNavigate(direction, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(LONG left, LONG top, VARIANT* child) override { return standard_->accHitTest(left, top, child); }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override { return standard_->accDoDefaultAction(child); }
    // The name is the program's; the value changes by a pick, as the user makes it.
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

private:
    // Private, so only Release can destroy the object; it gives back the system object's reference
    // taken over in the constructor.
    ~ProfileBoxObject() { standard_->Release(); }

    HWND box_;
    IAccessible* standard_;
    // Starts at 1 for the reference its creator holds.
    volatile LONG references_ = 1;
};

} // namespace

// Builds an object for the box only when it is asked for the client object; for any other object
// id, or when the system's object can't be made, it returns 0.
LRESULT AnswerProfileBoxObject(HWND box, WPARAM wParam, LPARAM lParam)
{
    // Both sides are cut to 32 bits because OBJID_CLIENT is a negative LONG while lParam is
    // pointer-sized, so on 64-bit the sign extension could otherwise make them differ.
    if (static_cast<DWORD>(lParam) != static_cast<DWORD>(OBJID_CLIENT))
        return 0;
    IAccessible* standard = nullptr;
    if (FAILED(CreateStdAccessibleObject(box, OBJID_CLIENT, AccessibleInterface, reinterpret_cast<void**>(&standard))) || !standard)
        return 0;
    auto* object = new ProfileBoxObject(box, standard);
    // LresultFromObject keeps its own reference for the client, so the creator's reference is
    // released right after, and the object lives only as long as the client holds it.
    const LRESULT answer = LresultFromObject(AccessibleInterface, wParam, object);
    object->Release();
    // A negative answer is a failed HRESULT from LresultFromObject; it becomes 0, the same answer
    // as no object.
    return answer < 0 ? 0 : answer;
}

} // namespace optswitch
