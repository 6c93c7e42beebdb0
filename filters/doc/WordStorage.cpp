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

#include <mutex>

#include "platform/base/DiagnosticLog.h"
#include "platform/base/SysUtils.h"

namespace {

// The log domains of the library's parts that read and write compound files
// and property sets; null is the domain of its parts that name none (the
// generic file layer, which warns about every child it cannot open).
constexpr const char* GsfLogDomains[] = {nullptr, "libgsf", "libgsf:msole", "libgsf:MSOLE", "libgsf:utils"};

// The library reports damage it meets in a file on its own log; the reader
// reports what it could not read itself, so those messages go to the
// program's diagnostic log, never to standard error.
void LogGsfMessage(const gchar* domain, GLogLevelFlags, const gchar* message, gpointer) {
  LogDiagnostic(domain ? domain : "glib", message ? message : "");
}

void InitGsfOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    gsf_init();
    const auto levels = static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE |
                                                    G_LOG_LEVEL_INFO | G_LOG_LEVEL_DEBUG);
    for (const char* domain : GsfLogDomains) g_log_set_handler(domain, levels, LogGsfMessage, nullptr);
  });
}

GsfInfile* Infile(void* p) { return static_cast<GsfInfile*>(p); }

// An object reference released at the end of the scope.
template <class T>
struct TGRef {
  T* P;
  explicit TGRef(T* p) : P(p) {}
  ~TGRef() {
    if (P) g_object_unref(P);
  }
  TGRef(const TGRef&) = delete;
  TGRef& operator=(const TGRef&) = delete;
};

std::string MetaText(GsfDocMetaData* meta, const char* name) {
  GsfDocProp* prop = gsf_doc_meta_data_lookup(meta, name);
  if (!prop) return {};
  const GValue* value = gsf_doc_prop_get_val(prop);
  if (!value || !G_VALUE_HOLDS_STRING(value)) return {};
  const char* text = g_value_get_string(value);
  return text ? std::string(text) : std::string();
}

int32_t MetaNumber(GsfDocMetaData* meta, const char* name) {
  GsfDocProp* prop = gsf_doc_meta_data_lookup(meta, name);
  if (!prop) return -1;
  const GValue* value = gsf_doc_prop_get_val(prop);
  if (!value) return -1;
  if (G_VALUE_HOLDS_INT(value)) return g_value_get_int(value);
  if (G_VALUE_HOLDS_UINT(value)) return static_cast<int32_t>(std::min<guint>(g_value_get_uint(value), INT32_MAX));
  if (G_VALUE_HOLDS_STRING(value)) {
    // The revision number is stored as text.
    const char* text = g_value_get_string(value);
    if (!text) return -1;
    int64_t n = 0;
    bool any = false;
    for (const char* p = text; *p >= '0' && *p <= '9' && n < INT32_MAX; ++p, any = true) n = n * 10 + (*p - '0');
    return any ? static_cast<int32_t>(std::min<int64_t>(n, INT32_MAX)) : -1;
  }
  return -1;
}

}  // namespace

TWordStorage::TWordStorage() { InitGsfOnce(); }

TWordStorage::~TWordStorage() {
  if (FInfile) g_object_unref(FInfile);
  if (FInput) g_object_unref(FInput);
}

bool TWordStorage::Open(std::string_view bytes) {
  if (FInfile || bytes.size() < 512) return false;
  GsfInput* input =
      gsf_input_memory_new(reinterpret_cast<const guint8*>(bytes.data()), static_cast<gsf_off_t>(bytes.size()), FALSE);
  if (!input) return false;
  GError* error = nullptr;
  GsfInfile* infile = gsf_infile_msole_new(input, &error);
  if (error) g_error_free(error);
  if (!infile) {
    g_object_unref(input);
    return false;
  }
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
  const int count = gsf_infile_num_children(infile);
  for (int i = 0; i < count; ++i) {
    const char* child = gsf_infile_name_by_index(infile, i);
    if (child && SameText(child, name)) return gsf_infile_child_by_index(infile, i);
  }
  return nullptr;
}

}  // namespace

bool TWordStorage::HasStream(const char* name) const {
  if (!FInfile) return false;
  GsfInput* child = ChildByName(Infile(FInfile), name);
  if (!child) return false;
  g_object_unref(child);
  return true;
}

bool TWordStorage::ReadStream(const char* name, std::string& out) const {
  out.clear();
  if (!FInfile) return false;
  TGRef<GsfInput> child(ChildByName(Infile(FInfile), name));
  if (!child.P) return false;
  const gsf_off_t size = gsf_input_size(child.P);
  if (size < 0 || static_cast<uint64_t>(size) > FSize) return false;
  out.resize(static_cast<size_t>(size));
  size_t done = 0;
  while (done < out.size()) {
    const size_t n = std::min<size_t>(out.size() - done, 1 << 20);
    if (!gsf_input_read(child.P, n, reinterpret_cast<guint8*>(out.data() + done))) {
      out.clear();
      return false;
    }
    done += n;
  }
  return true;
}

bool TWordStorage::ReadSummary(TWordSummaryInfo& info) const {
  if (!FInfile) return false;
  TGRef<GsfDocMetaData> meta(gsf_doc_meta_data_new());
  bool any = false;
  for (const char* name : {"\005SummaryInformation", "\005DocumentSummaryInformation"}) {
    TGRef<GsfInput> child(ChildByName(Infile(FInfile), name));
    if (!child.P) continue;
    if (GError* error = gsf_doc_meta_data_read_from_msole(meta.P, child.P)) {
      g_error_free(error);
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

std::string WriteCompoundFile(const std::vector<TCompoundStream>& streams) {
  InitGsfOnce();
  GsfOutput* memory = gsf_output_memory_new();
  GsfOutfile* outfile = gsf_outfile_msole_new(memory);
  for (const TCompoundStream& s : streams) {
    GsfOutput* child = gsf_outfile_new_child(outfile, s.Name.c_str(), FALSE);
    if (!child) continue;
    if (!s.Data.empty()) gsf_output_write(child, s.Data.size(), reinterpret_cast<const guint8*>(s.Data.data()));
    gsf_output_close(child);
    g_object_unref(child);
  }
  gsf_output_close(GSF_OUTPUT(outfile));
  g_object_unref(outfile);
  const guint8* bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory));
  const gsf_off_t size = gsf_output_size(memory);
  std::string result =
      bytes && size > 0 ? std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size)) : std::string();
  g_object_unref(memory);
  return result;
}

namespace {

void SetMetaString(GsfDocMetaData* meta, const char* name, const std::string& text) {
  GValue* value = g_new0(GValue, 1);
  g_value_init(value, G_TYPE_STRING);
  g_value_set_string(value, text.c_str());
  gsf_doc_meta_data_insert(meta, g_strdup(name), value);
}

void SetMetaInt(GsfDocMetaData* meta, const char* name, int32_t number) {
  GValue* value = g_new0(GValue, 1);
  g_value_init(value, G_TYPE_INT);
  g_value_set_int(value, number);
  gsf_doc_meta_data_insert(meta, g_strdup(name), value);
}

}  // namespace

std::string WriteSummaryPropertySet(const TWordSummaryInfo& info, bool documentSummary) {
  InitGsfOnce();
  TGRef<GsfDocMetaData> meta(gsf_doc_meta_data_new());
  // Strings in UTF-8: code page 65001.
  GValue* codePage = g_new0(GValue, 1);
  g_value_init(codePage, G_TYPE_INT);
  g_value_set_int(codePage, 65001);
  gsf_doc_meta_data_insert(meta.P, g_strdup(GSF_META_NAME_CODEPAGE), codePage);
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
    if (info.Revision >= 0) SetMetaString(meta.P, GSF_META_NAME_REVISION_COUNT, std::to_string(info.Revision));
    if (info.Pages >= 0) SetMetaInt(meta.P, GSF_META_NAME_PAGE_COUNT, info.Pages);
    if (info.Words >= 0) SetMetaInt(meta.P, GSF_META_NAME_WORD_COUNT, info.Words);
    if (info.Chars >= 0) SetMetaInt(meta.P, GSF_META_NAME_CHARACTER_COUNT, info.Chars);
  }
  TGRef<GsfOutput> memory(gsf_output_memory_new());
  if (!gsf_doc_meta_data_write_to_msole(meta.P, memory.P, documentSummary)) return {};
  gsf_output_close(memory.P);
  const guint8* bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory.P));
  const gsf_off_t size = gsf_output_size(memory.P);
  return bytes && size > 0 ? std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size))
                           : std::string();
}
