/*
 * Reads and writes compound files through libgsf, whose functions are reached by pointers looked
 * up at run time. Gsf() loads the library on its first call and hands out one shared table, and
 * both the reading and the writing paths check Loaded before they call through it. For reading,
 * Open wraps the caller's bytes in two library objects, and the stream and summary readers then
 * look up children of the opened file by name. For writing, the library fills a memory output
 * whose bytes are copied into the returned string. Property values pass through a metadata object
 * in both directions.
 */
#include "filters/doc/WordStorage.h"

#include <gsf/gsf-doc-meta-data.h>
#include <gsf/gsf-docprop-vector.h>
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-meta-names.h>
#include <gsf/gsf-msole-utils.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

#include <dlfcn.h>

#include <type_traits>

#include "platform/base/DiagnosticLog.h"
#include "platform/base/SysUtils.h"

namespace {

// The library and the ones it brings (gio, libxml2 and eight more) are
// opened when a compound file is first read or written, not at every
// start: its entry points are looked up then, by the file name the build
// found (KST_GSF_LIBRARY), through the system's library search.
struct TGsf {
  // decltype takes just the type of each declaration, so the members create no link-time need for
  // the library. A member added here also needs its bind call in LoadGsf, or it stays null while
  // Loaded is true.
  decltype(&::gsf_init) Init = nullptr;
  decltype(&::g_log_set_handler) LogSetHandler = nullptr;
  decltype(&::g_object_unref) ObjectUnref = nullptr;
  decltype(&::g_error_free) ErrorFree = nullptr;
  decltype(&::g_malloc0) Malloc0 = nullptr;
  decltype(&::g_strdup) Strdup = nullptr;
  decltype(&::g_value_init) ValueInit = nullptr;
  decltype(&::g_value_get_string) ValueGetString = nullptr;
  decltype(&::g_value_get_int) ValueGetInt = nullptr;
  decltype(&::g_value_get_uint) ValueGetUint = nullptr;
  decltype(&::g_value_set_string) ValueSetString = nullptr;
  decltype(&::g_value_set_int) ValueSetInt = nullptr;
  decltype(&::gsf_input_memory_new) InputMemoryNew = nullptr;
  decltype(&::gsf_input_size) InputSize = nullptr;
  decltype(&::gsf_input_read) InputRead = nullptr;
  decltype(&::gsf_infile_msole_new) InfileMsoleNew = nullptr;
  decltype(&::gsf_infile_num_children) InfileNumChildren = nullptr;
  decltype(&::gsf_infile_name_by_index) InfileNameByIndex = nullptr;
  decltype(&::gsf_infile_child_by_index) InfileChildByIndex = nullptr;
  decltype(&::gsf_doc_meta_data_new) MetaDataNew = nullptr;
  decltype(&::gsf_doc_meta_data_read_from_msole) MetaDataReadFromMsole = nullptr;
  decltype(&::gsf_doc_meta_data_write_to_msole) MetaDataWriteToMsole = nullptr;
  decltype(&::gsf_doc_meta_data_lookup) MetaDataLookup = nullptr;
  decltype(&::gsf_doc_meta_data_insert) MetaDataInsert = nullptr;
  decltype(&::gsf_doc_prop_get_val) DocPropGetVal = nullptr;
  decltype(&::gsf_output_memory_new) OutputMemoryNew = nullptr;
  decltype(&::gsf_output_memory_get_bytes) OutputMemoryGetBytes = nullptr;
  decltype(&::gsf_output_write) OutputWrite = nullptr;
  decltype(&::gsf_output_close) OutputClose = nullptr;
  decltype(&::gsf_output_size) OutputSize = nullptr;
  decltype(&::gsf_outfile_msole_new) OutfileMsoleNew = nullptr;
  decltype(&::gsf_outfile_new_child) OutfileNewChild = nullptr;
  bool Loaded = false;
};

// The log domains of the library's parts that read and write compound files
// and property sets; null is the domain of its parts that name none (the
// generic file layer, which warns about every child it cannot open).
constexpr const char* GsfLogDomains[] = {nullptr, "libgsf", "libgsf:msole", "libgsf:MSOLE", "libgsf:utils"};

// The library reports damage it meets in a file on its own log; the reader
// reports what it could not read itself, so those messages go to the
// program's diagnostic log, never to standard error.
void LogGsfMessage(const gchar* domain, GLogLevelFlags, const gchar* message, gpointer) {
  // GLib may pass a null domain, so such messages are filed under "glib".
  LogDiagnostic(domain ? domain : "glib", message ? message : "");
}

// Fills a local table and returns it by value. Nothing in here may call Gsf(), because this
// function runs while the static of Gsf() is being initialised. The library stays open after a
// successful load, as the pointers are used for the rest of the run.
TGsf LoadGsf() {
  TGsf g;
  // RTLD_NOW resolves the library's function symbols at once, so an unresolved one fails the load
  // here and not a later call. RTLD_LOCAL keeps its symbols out of the lookups of libraries loaded
  // afterwards.
  void* lib = dlopen(KST_GSF_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    LogDiagnostic("libgsf", std::string("cannot load " KST_GSF_LIBRARY ": ") + dlerror());
    return g;
  }
  bool all = true;
  // dlsym on this handle also searches the libraries it depends on, which is how the g_ functions
  // are found. fn is a reference to a member, so the reference is stripped to get the pointer type
  // for the cast. Once one lookup fails, all stays false.
  auto bind = [&](auto& fn, const char* name) {
    fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
    all = all && fn;
  };
  bind(g.Init, "gsf_init");
  bind(g.LogSetHandler, "g_log_set_handler");
  bind(g.ObjectUnref, "g_object_unref");
  bind(g.ErrorFree, "g_error_free");
  bind(g.Malloc0, "g_malloc0");
  bind(g.Strdup, "g_strdup");
  bind(g.ValueInit, "g_value_init");
  bind(g.ValueGetString, "g_value_get_string");
  bind(g.ValueGetInt, "g_value_get_int");
  bind(g.ValueGetUint, "g_value_get_uint");
  bind(g.ValueSetString, "g_value_set_string");
  bind(g.ValueSetInt, "g_value_set_int");
  bind(g.InputMemoryNew, "gsf_input_memory_new");
  bind(g.InputSize, "gsf_input_size");
  bind(g.InputRead, "gsf_input_read");
  bind(g.InfileMsoleNew, "gsf_infile_msole_new");
  bind(g.InfileNumChildren, "gsf_infile_num_children");
  bind(g.InfileNameByIndex, "gsf_infile_name_by_index");
  bind(g.InfileChildByIndex, "gsf_infile_child_by_index");
  bind(g.MetaDataNew, "gsf_doc_meta_data_new");
  bind(g.MetaDataReadFromMsole, "gsf_doc_meta_data_read_from_msole");
  bind(g.MetaDataWriteToMsole, "gsf_doc_meta_data_write_to_msole");
  bind(g.MetaDataLookup, "gsf_doc_meta_data_lookup");
  bind(g.MetaDataInsert, "gsf_doc_meta_data_insert");
  bind(g.DocPropGetVal, "gsf_doc_prop_get_val");
  bind(g.OutputMemoryNew, "gsf_output_memory_new");
  bind(g.OutputMemoryGetBytes, "gsf_output_memory_get_bytes");
  bind(g.OutputWrite, "gsf_output_write");
  bind(g.OutputClose, "gsf_output_close");
  bind(g.OutputSize, "gsf_output_size");
  bind(g.OutfileMsoleNew, "gsf_outfile_msole_new");
  bind(g.OutfileNewChild, "gsf_outfile_new_child");
  if (!all) {
    LogDiagnostic("libgsf", "an entry point of " KST_GSF_LIBRARY " is missing");
    // An empty table goes back, not the half-filled g, so Loaded is false.
    return TGsf{};
  }
  g.Init();
  // G_LOG_LEVEL_ERROR is left out: GLib treats that level as fatal, and it keeps its default
  // handling.
  const auto levels = static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE |
                                                  G_LOG_LEVEL_INFO | G_LOG_LEVEL_DEBUG);
  for (const char* domain : GsfLogDomains) g.LogSetHandler(domain, levels, LogGsfMessage, nullptr);
  g.Loaded = true;
  return g;
}

// The library, loaded (and initialised) on first use; Loaded is false when
// it could not be, and then no compound file is read or written.
const TGsf& Gsf() {
  // A local static is initialised once, even when several threads arrive together. A failed load
  // is remembered too and is not tried again.
  static const TGsf gsf = LoadGsf();
  return gsf;
}

// The class keeps its handles as void pointers, so its header needs no libgsf header; this gives
// the type back.
GsfInfile* Infile(void* p) { return static_cast<GsfInfile*>(p); }

// An object reference released at the end of the scope.
template <class T>
struct TGRef {
  // Takes over one reference from the caller and accepts null. Copying is disabled because two
  // holders would release the same reference twice.
  T* P;
  explicit TGRef(T* p) : P(p) {}
  ~TGRef() {
    if (P) Gsf().ObjectUnref(P);
  }
  TGRef(const TGRef&) = delete;
  TGRef& operator=(const TGRef&) = delete;
};

// A missing property and one that is not a string both give an empty text. The string belongs to
// the value inside meta, so a copy is returned that outlives it.
std::string MetaText(GsfDocMetaData* meta, const char* name) {
  GsfDocProp* prop = Gsf().MetaDataLookup(meta, name);
  if (!prop) return {};
  const GValue* value = Gsf().DocPropGetVal(prop);
  if (!value || G_VALUE_TYPE(value) != G_TYPE_STRING) return {};
  const char* text = Gsf().ValueGetString(value);
  return text ? std::string(text) : std::string();
}

// Gives -1 for a missing property or a type not handled here. Unsigned values above INT32_MAX are
// cut to it, so they cannot turn negative.
int32_t MetaNumber(GsfDocMetaData* meta, const char* name) {
  GsfDocProp* prop = Gsf().MetaDataLookup(meta, name);
  if (!prop) return -1;
  const GValue* value = Gsf().DocPropGetVal(prop);
  if (!value) return -1;
  if (G_VALUE_TYPE(value) == G_TYPE_INT) return Gsf().ValueGetInt(value);
  if (G_VALUE_TYPE(value) == G_TYPE_UINT)
    return static_cast<int32_t>(std::min<guint>(Gsf().ValueGetUint(value), INT32_MAX));
  if (G_VALUE_TYPE(value) == G_TYPE_STRING) {
    // The revision number is stored as text.
    const char* text = Gsf().ValueGetString(value);
    if (!text) return -1;
    int64_t n = 0;
    bool any = false;
    // Takes the leading digits: "12a" gives 12, while "" and "-5" give -1 because no digit comes
    // first. The loop stops once n reaches INT32_MAX, so the 64-bit n cannot overflow;
    // "99999999999" stops at 9999999999 and is then cut to 2147483647.
    for (const char* p = text; *p >= '0' && *p <= '9' && n < INT32_MAX; ++p, any = true) n = n * 10 + (*p - '0');
    return any ? static_cast<int32_t>(std::min<int64_t>(n, INT32_MAX)) : -1;
  }
  return -1;
}

}  // namespace

TWordStorage::TWordStorage() = default;

// A storage that was never opened has two null handles, so destroying it does not load the
// library.
TWordStorage::~TWordStorage() {
  if (FInfile) Gsf().ObjectUnref(FInfile);
  if (FInput) Gsf().ObjectUnref(FInput);
}

bool TWordStorage::Open(std::string_view bytes) {
  // A storage opens one file in its life: a second call after a success fails and leaves the first
  // file open. FInfile is set only past this check, so the other methods can take a non-null
  // FInfile as proof that the library is loaded.
  if (FInfile || bytes.size() < 512 || !Gsf().Loaded) return false;
  // FALSE tells the library not to free the buffer; it reads from the caller's bytes in place.
  GsfInput* input =
      Gsf().InputMemoryNew(reinterpret_cast<const guint8*>(bytes.data()), static_cast<gsf_off_t>(bytes.size()), FALSE);
  if (!input) return false;
  GError* error = nullptr;
  GsfInfile* infile = Gsf().InfileMsoleNew(input, &error);
  if (error) Gsf().ErrorFree(error);
  if (!infile) {
    Gsf().ObjectUnref(input);
    return false;
  }
  // The members are set only when both objects exist, so a failed Open leaves the storage closed
  // and may be tried again with other bytes.
  FInput = input;
  FInfile = infile;
  FSize = bytes.size();
  return true;
}

namespace {

// The top-level child of that name; names in a compound file compare
// without regard to case ("worddocument" is the main stream too).  Null
// when there is none.
GsfInput* ChildByName(GsfInfile* infile, const char* name) {
  const int count = Gsf().InfileNumChildren(infile);
  for (int i = 0; i < count; ++i) {
    const char* child = Gsf().InfileNameByIndex(infile, i);
    // The first match wins. The child comes with a reference of its own, which the caller must
    // release.
    if (child && SameText(child, name)) return Gsf().InfileChildByIndex(infile, i);
  }
  return nullptr;
}

}  // namespace

// The child is really opened and released again, so a name whose child cannot be opened counts as
// absent.
bool TWordStorage::HasStream(const char* name) const {
  if (!FInfile) return false;
  GsfInput* child = ChildByName(Infile(FInfile), name);
  if (!child) return false;
  Gsf().ObjectUnref(child);
  return true;
}

bool TWordStorage::ReadStream(const char* name, std::string& out) const {
  out.clear();
  if (!FInfile) return false;
  TGRef<GsfInput> child(ChildByName(Infile(FInfile), name));
  if (!child.P) return false;
  const gsf_off_t size = Gsf().InputSize(child.P);
  // The size comes from the file, so it is checked against the whole file's length before memory
  // is set aside for it.
  if (size < 0 || static_cast<uint64_t>(size) > FSize) return false;
  out.resize(static_cast<size_t>(size));
  size_t done = 0;
  while (done < out.size()) {
    // Reads in pieces of at most 1 MiB: a stream of 2.5 MiB takes three reads, the last of 0.5
    // MiB. An empty stream skips the loop and still counts as read.
    const size_t n = std::min<size_t>(out.size() - done, 1 << 20);
    if (!Gsf().InputRead(child.P, n, reinterpret_cast<guint8*>(out.data() + done))) {
      out.clear();
      return false;
    }
    done += n;
  }
  return true;
}

// Both sets are read into one metadata object, and one good set is enough: a missing or damaged
// one is skipped. On false, info is left as it was. On true, each field assigned below is
// overwritten, with empty or -1 where the file has no value.
bool TWordStorage::ReadSummary(TWordSummaryInfo& info) const {
  if (!FInfile) return false;
  TGRef<GsfDocMetaData> meta(Gsf().MetaDataNew());
  bool any = false;
  for (const char* name : {"\005SummaryInformation", "\005DocumentSummaryInformation"}) {
    TGRef<GsfInput> child(ChildByName(Infile(FInfile), name));
    if (!child.P) continue;
    if (GError* error = Gsf().MetaDataReadFromMsole(meta.P, child.P)) {
      Gsf().ErrorFree(error);
      continue;
    }
    any = true;
  }
  if (!any) return false;
  info.Title = MetaText(meta.P, GSF_META_NAME_TITLE);
  info.Subject = MetaText(meta.P, GSF_META_NAME_SUBJECT);
  info.Author = MetaText(meta.P, GSF_META_NAME_CREATOR);
  info.Keywords = MetaText(meta.P, GSF_META_NAME_KEYWORDS);
  info.Comments = MetaText(meta.P, GSF_META_NAME_DESCRIPTION);
  info.LastSavedBy = MetaText(meta.P, GSF_META_NAME_LAST_SAVED_BY);
  info.Category = MetaText(meta.P, GSF_META_NAME_CATEGORY);
  info.Manager = MetaText(meta.P, GSF_META_NAME_MANAGER);
  info.Company = MetaText(meta.P, GSF_META_NAME_COMPANY);
  info.Revision = MetaNumber(meta.P, GSF_META_NAME_REVISION_COUNT);
  info.Pages = MetaNumber(meta.P, GSF_META_NAME_PAGE_COUNT);
  info.Words = MetaNumber(meta.P, GSF_META_NAME_WORD_COUNT);
  info.Chars = MetaNumber(meta.P, GSF_META_NAME_CHARACTER_COUNT);
  return true;
}

// Returns an empty string when the library is not loaded.
std::string WriteCompoundFile(const std::vector<TCompoundStream>& streams) {
  if (!Gsf().Loaded) return {};
  GsfOutput* memory = Gsf().OutputMemoryNew();
  GsfOutfile* outfile = Gsf().OutfileMsoleNew(memory);
  for (const TCompoundStream& s : streams) {
    GsfOutput* child = Gsf().OutfileNewChild(outfile, s.Name.c_str(), FALSE);
    if (!child) continue;
    // A stream without data skips the write but is still created, so its name appears in the file.
    if (!s.Data.empty()) Gsf().OutputWrite(child, s.Data.size(), reinterpret_cast<const guint8*>(s.Data.data()));
    Gsf().OutputClose(child);
    Gsf().ObjectUnref(child);
  }
  // The library completes the compound file's structure on close, so this must follow the
  // children's closing and come before the bytes are fetched.
  Gsf().OutputClose(reinterpret_cast<GsfOutput*>(outfile));
  Gsf().ObjectUnref(outfile);
  const guint8* bytes = Gsf().OutputMemoryGetBytes(reinterpret_cast<GsfOutputMemory*>(memory));
  const gsf_off_t size = Gsf().OutputSize(memory);
  std::string result =
      bytes && size > 0 ? std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size)) : std::string();
  // The bytes belong to the memory output, so it is released only after result holds its copy.
  Gsf().ObjectUnref(memory);
  return result;
}

namespace {

// The insertion takes ownership of both name and value and later frees them with GLib. That is why
// the value comes from g_malloc0 and the name is duplicated, and why neither is released here. The
// zeroed memory is also what g_value_init requires.
void SetMetaString(GsfDocMetaData* meta, const char* name, const std::string& text) {
  GValue* value = static_cast<GValue*>(Gsf().Malloc0(sizeof(GValue)));
  Gsf().ValueInit(value, G_TYPE_STRING);
  Gsf().ValueSetString(value, text.c_str());
  Gsf().MetaDataInsert(meta, Gsf().Strdup(name), value);
}

void SetMetaInt(GsfDocMetaData* meta, const char* name, int32_t number) {
  GValue* value = static_cast<GValue*>(Gsf().Malloc0(sizeof(GValue)));
  Gsf().ValueInit(value, G_TYPE_INT);
  Gsf().ValueSetInt(value, number);
  Gsf().MetaDataInsert(meta, Gsf().Strdup(name), value);
}

}  // namespace

// documentSummary picks both the fields collected and the kind of set the library writes. Texts
// are inserted even when empty; numbers are left out when negative, so a count of 0 is still
// written.
std::string WriteSummaryPropertySet(const TWordSummaryInfo& info, bool documentSummary) {
  if (!Gsf().Loaded) return {};
  TGRef<GsfDocMetaData> meta(Gsf().MetaDataNew());
  // Strings in UTF-8: code page 65001.
  GValue* codePage = static_cast<GValue*>(Gsf().Malloc0(sizeof(GValue)));
  Gsf().ValueInit(codePage, G_TYPE_INT);
  Gsf().ValueSetInt(codePage, 65001);
  Gsf().MetaDataInsert(meta.P, Gsf().Strdup(GSF_META_NAME_CODEPAGE), codePage);
  if (documentSummary) {
    SetMetaString(meta.P, GSF_META_NAME_CATEGORY, info.Category);
    if (info.Paragraphs >= 0) SetMetaInt(meta.P, GSF_META_NAME_PARAGRAPH_COUNT, info.Paragraphs);
    SetMetaString(meta.P, GSF_META_NAME_MANAGER, info.Manager);
    SetMetaString(meta.P, GSF_META_NAME_COMPANY, info.Company);
  } else {
    SetMetaString(meta.P, GSF_META_NAME_TITLE, info.Title);
    SetMetaString(meta.P, GSF_META_NAME_SUBJECT, info.Subject);
    SetMetaString(meta.P, GSF_META_NAME_CREATOR, info.Author);
    SetMetaString(meta.P, GSF_META_NAME_KEYWORDS, info.Keywords);
    SetMetaString(meta.P, GSF_META_NAME_DESCRIPTION, info.Comments);
    SetMetaString(meta.P, GSF_META_NAME_GENERATOR, info.Generator);
    SetMetaString(meta.P, GSF_META_NAME_LAST_SAVED_BY, info.LastSavedBy);
    // Stored as text, unlike the counts below; MetaNumber turns it back, so 7 is written as "7"
    // and read as 7.
    if (info.Revision >= 0) SetMetaString(meta.P, GSF_META_NAME_REVISION_COUNT, std::to_string(info.Revision));
    if (info.Pages >= 0) SetMetaInt(meta.P, GSF_META_NAME_PAGE_COUNT, info.Pages);
    if (info.Words >= 0) SetMetaInt(meta.P, GSF_META_NAME_WORD_COUNT, info.Words);
    if (info.Chars >= 0) SetMetaInt(meta.P, GSF_META_NAME_CHARACTER_COUNT, info.Chars);
  }
  TGRef<GsfOutput> memory(Gsf().OutputMemoryNew());
  if (!Gsf().MetaDataWriteToMsole(meta.P, memory.P, documentSummary)) return {};
  Gsf().OutputClose(memory.P);
  const guint8* bytes = Gsf().OutputMemoryGetBytes(reinterpret_cast<GsfOutputMemory*>(memory.P));
  const gsf_off_t size = Gsf().OutputSize(memory.P);
  // The string is built before the two holders release their objects at the end of the scope, so
  // the bytes are still there to copy.
  return bytes && size > 0 ? std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size))
                           : std::string();
}
