/*
 * Starts an OLE drag of local files. The entry points of ole32 are looked up once at run time, and
 * the paths are wrapped in a data object that renders them as a DROPFILES block when asked. A drop
 * source decides when the drag drops or is cancelled. startDragOut builds the data object, takes a
 * drop source from ole32 when it exports one and otherwise makes the local one, then runs
 * DoDragDrop offering only a copy. Both COM objects start with one reference, which startDragOut
 * gives back once the drag has ended.
 */
#include "drag_out_win.h"

#include "../dropfiles_block.h"

#include <shlobj.h>

#include <atomic>
#include <cstring>
#include <mutex>

namespace qov::win32 {

namespace {

using DoDragDropFn = HRESULT(WINAPI *)(IDataObject *, IDropSource *, DWORD, DWORD *);
using CreateDropSourceFn = HRESULT(WINAPI *)(IDropSource **);
using CreateEnumFn = HRESULT(WINAPI *)(UINT, FORMATETC *, IEnumFORMATETC **);

// Each pointer stays null when ole32 cannot be loaded or does not export that name, so every
// caller checks it before calling.
struct OleEntries
{
    DoDragDropFn doDragDrop = nullptr;
    CreateDropSourceFn createDropSource = nullptr;
    CreateEnumFn createEnum = nullptr;
};

// Through void (*)(): GetProcAddress's type says nothing of the real one.
template<typename Fn> Fn entry(HMODULE module, const char *name)
{
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

const OleEntries &oleEntries()
{
    // The table is filled on the first call only, even when threads race for it; every later call
    // returns the same table, filled or still empty.
    static OleEntries entries;
    static std::once_flag once;
    std::call_once(once, [] {
        // The module is kept loaded so that the stored function pointers stay valid for the rest
        // of the process.
        if (HMODULE ole = LoadLibraryW(L"ole32.dll")) { // never freed
            entries.doDragDrop = entry<DoDragDropFn>(ole, "DoDragDrop");
            entries.createDropSource = entry<CreateDropSourceFn>(ole, "CreateDropSource");
            entries.createEnum = entry<CreateEnumFn>(ole, "OLECreateEnumFORMATETC");
        }
    });
    return entries;
}

// Both the registered "Drop File" format and the standard CF_HDROP are answered with the same
// DROPFILES block.
bool isFileFormat(CLIPFORMAT format)
{
    return format == dropFileFormat() || format == CF_HDROP;
}

/// IUnknown for one interface: an atomic reference count starting at 1.
template<typename Interface> class ComObject : public Interface
{
public:
    // `iid` is the one interface, besides IUnknown, that QueryInterface answers for.
    explicit ComObject(REFIID iid)
        : m_iid(iid)
    { }
    virtual ~ComObject() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **out) override
    {
        if (!out)
            return E_POINTER;
        // Only IUnknown and the stored IID succeed, and a success adds a reference that the caller
        // must release.
        if (iid == IID_IUnknown || iid == m_iid) {
            *out = static_cast<Interface *>(this);
            this->AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The decremented count is kept in a local so that no member is read after `delete`.
        // Reaching 0 frees the object, so every instance must be made with `new`.
        const ULONG left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }

private:
    const IID m_iid;
    std::atomic<ULONG> m_references{1};
};

// Offers its paths for reading only: GetData renders them, while SetData, GetDataHere and the
// advise calls refuse.
class FileDataObject final : public ComObject<IDataObject>
{
public:
    explicit FileDataObject(std::vector<std::u16string> paths)
        : ComObject(IID_IDataObject)
        , m_paths(std::move(paths))
    { }

    HRESULT STDMETHODCALLTYPE GetData(FORMATETC *format, STGMEDIUM *medium) override
    {
        if (!format || !medium)
            return E_INVALIDARG;
        if (!isFileFormat(format->cfFormat))
            return DV_E_FORMATETC;
        // A fresh block is built on every call, because the medium handed out becomes the
        // receiver's to free.
        const std::vector<std::uint8_t> block = buildDropFilesBlock(m_paths);
        // Moveable global memory is reached through GlobalLock, and it is unlocked before the
        // handle goes into the medium.
        HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, block.size());
        if (!memory)
            return E_OUTOFMEMORY;
        void *bytes = GlobalLock(memory);
        std::memcpy(bytes, block.data(), block.size());
        GlobalUnlock(memory);
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = memory;
        medium->pUnkForRelease = nullptr; // the receiver owns the block
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC *, STGMEDIUM *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC *format) override
    {
        if (!format)
            return E_INVALIDARG;
        // Answers the same two formats as GetData, so a target that asks first and then reads gets
        // consistent results.
        return isFileFormat(format->cfFormat) ? S_OK : DV_E_FORMATETC;
    }
    // Whatever is asked, the canonical form is the registered format on an HGLOBAL. lindex -1
    // stands for the whole of the data.
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC *, FORMATETC *out) override
    {
        if (!out)
            return E_POINTER;
        out->cfFormat = dropFileFormat();
        out->ptd = nullptr;
        out->dwAspect = DVASPECT_CONTENT;
        out->lindex = -1;
        out->tymed = TYMED_HGLOBAL;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC *, STGMEDIUM *, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC **out) override
    {
        if (!out)
            return E_POINTER;
        // Only reading is offered. The enumerator made here has a count of 0, so QueryGetData is
        // the only way these formats are found.
        if (direction != DATADIR_GET)
            return E_NOTIMPL;
        if (const CreateEnumFn create = oleEntries().createEnum)
            return create(0, nullptr, out);
        // Not in every ole32 (Wine's lacks it): the shell's enumerator offers no formats either.
        return SHCreateStdEnumFmtEtc(0, nullptr, out);
    }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC *, DWORD, IAdviseSink *, DWORD *) override
    {
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA **) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
    std::vector<std::u16string> m_paths;
};

class DropSource final : public ComObject<IDropSource>
{
public:
    DropSource()
        : ComObject(IID_IDropSource)
    { }

    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escapePressed, DWORD keys) override
    {
        if (escapePressed)
            return DRAGDROP_S_CANCEL;
        // The drag drops as soon as neither the left nor the right button is held, so a
        // right-button drag also drops when that button is released.
        if (!(keys & (MK_LBUTTON | MK_RBUTTON)))
            return DRAGDROP_S_DROP;
        return S_OK;
    }
    // Lets the system show its standard cursors for each effect.
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};

} // namespace

CLIPFORMAT dropFileFormat()
{
    // The static is initialised once, thread-safely, on the first call. Registering the same name
    // returns the same id within a session.
    static const CLIPFORMAT format = static_cast<CLIPFORMAT>(RegisterClipboardFormatW(L"Drop File"));
    return format;
}

IDataObject *createFileDataObject(std::vector<std::u16string> paths)
{
    return new FileDataObject(std::move(paths));
}

IDropSource *createDropSource()
{
    return new DropSource;
}

HRESULT startDragOut(std::vector<std::u16string> paths)
{
    const OleEntries &ole = oleEntries();
    // Without DoDragDrop no drag can run, so E_FAIL is returned before any object is made.
    if (!ole.doDragDrop)
        return E_FAIL;
    IDataObject *data = createFileDataObject(std::move(paths));
    IDropSource *source = nullptr;
    if (ole.createDropSource) {
        const HRESULT created = ole.createDropSource(&source);
        if (FAILED(created)) {
            // This is the data object's only reference, so releasing it deletes it.
            data->Release();
            return created;
        }
    } else {
        source = createDropSource();
    }
    // Copy is the only effect offered. The effect the target picks is written back into `effect`
    // but is not used.
    DWORD effect = DROPEFFECT_COPY;
    const HRESULT result = ole.doDragDrop(data, source, DROPEFFECT_COPY, &effect);
    // DoDragDrop returns only when the drag has ended, so both references are given back here. A
    // target that kept the data object still holds its own reference.
    source->Release();
    data->Release();
    return result;
}

} // namespace qov::win32
