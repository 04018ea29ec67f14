// The rewriter: the file is made to say what the record says, every line it
// need not change copied byte for byte, through a temporary file beside it
// and one rename.
#include <cerrno>
#include <cstring>
#include <new>
#include <string>

#include "host/files/confined.h"
#include "host/files/files.h"
#include "host/settings/settings_internal.h"

namespace {

struct ConfigWriter {
  std::FILE* f = nullptr;
  const char* le = "\n";
  bool at_start = true;
};

void put(ConfigWriter* w, const char* p, std::size_t n) {
  if (n == 0) return;
  std::fwrite(p, 1, n, w->f);
  w->at_start = p[n - 1] == '\n';
}

void put(ConfigWriter* w, const std::string& s) { put(w, s.data(), s.size()); }
void put(ConfigWriter* w, const char* s) { put(w, s, std::strlen(s)); }

void put_marker(ConfigWriter* w) {
  if (!w->at_start) put(w, w->le);
  put(w, CFG_MARKER);
  put(w, w->le);
}

struct Changes {
  bool changed[CFG_KEYS] = {};
  std::string text[CFG_KEYS];
  bool any = false;
};

bool needs_quoted_path(const std::string& v) { return path_needs_quotes(v.c_str()) || (!v.empty() && v[0] == '"'); }

void write_value(ConfigWriter* w, const std::string& value) {
  std::string out = "\"";
  for (char c : value) {
    switch (c) {
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      default: out += c; break;
    }
  }
  out += '"';
  put(w, out);
}

// The section's changed keys that have no line in the file, in key order.
void append_keys(ConfigWriter* w, const ConfigKeep& keep, const Changes& ch, int section, bool with_header) {
  bool first = true;
  for (int k = 0; k < CFG_KEYS; ++k) {
    PcConfigField f = field_at(k);
    if (f.section != section || !ch.changed[k] || keep.last_of_key[k] >= 0) continue;
    const std::string& v = ch.text[k];
    if (!w->at_start) put(w, w->le);
    if (first && with_header) {
      std::fprintf(w->f, "# %s%s[%s]%s", section_comments[section], w->le, sections[section], w->le);
      w->at_start = true;
    }
    first = false;
    bool quoted = f.type == CFG_PATH && needs_quoted_path(v);
    if (f.type == CFG_DISC && (path_needs_quotes(v.c_str()) || v.empty())) {
      put_marker(w);
      quoted = true;
    }
    put(w, f.key);
    put(w, "=");
    if (quoted) {
      write_value(w, v);
    } else {
      put(w, v);
    }
    put(w, w->le);
  }
}

void rewrite_line(ConfigWriter* w, const ConfigLine& line, const PcConfigField& f, const std::string& v) {
  const char* b = line.bytes.data();
  const char* after = b + line.value_end;
  std::size_t after_len = line.bytes.size() - line.value_end;
  bool quoted = false;
  if (f.type == CFG_PATH) {
    quoted = needs_quoted_path(v);
  } else if (f.type == CFG_DISC) {
    if (line.prev_marker) {
      quoted = true;
    } else if (path_needs_quotes(v.c_str()) || v.empty()) {
      put_marker(w);
      quoted = true;
    }
  }
  put(w, b, line.value_start);
  if (quoted) {
    write_value(w, v);
  } else {
    put(w, v);
  }
  put(w, after, after_len);
}

int save_error(const char* path, int err, char* msg, std::size_t size) {
  std::snprintf(msg, size, "cannot save config %s: %s", path, std::strerror(err ? err : EIO));
  return -1;
}


}  // namespace

// A new file beside path, named ".qor-config.XXXXXX", created exclusively.
std::FILE* create_temp(const char* path, std::string* name) {
  const char* slash = std::strrchr(path, '/');
  name->assign(path, slash ? static_cast<std::size_t>(slash - path + 1) : 0);
  *name += ".qor-config.XXXXXX";
  if (name->size() >= PC_USER_PATH) {
    errno = ENAMETOOLONG;
    return nullptr;
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    pc_confined_random_chars(&(*name)[name->size() - 6], 6);
    std::FILE* f = pc_win_fopen(name->c_str(), "wbx");
    if (f || errno != EEXIST) return f;
  }
  return nullptr;
}


int pc_user_config_save(const char* path, const PcUserConfig* rec, char* msg, std::size_t size) {
  PcUserConfig* old = new (std::nothrow) PcUserConfig;
  ConfigKeep* keep = new (std::nothrow) ConfigKeep;
  Changes* ch = new (std::nothrow) Changes;
  struct Cleanup {
    PcUserConfig* a;
    ConfigKeep* b;
    Changes* c;
    ~Cleanup() {
      delete a;
      delete b;
      delete c;
    }
  } cleanup{old, keep, ch};
  if (!old || !keep || !ch) {
    std::snprintf(msg, size, "out of memory saving config");
    return -1;
  }
  pc_user_config_init(old);

  // 1. What the file says now.
  bool existed = false;
  std::FILE* in = nullptr;
  if (pc_win_fopen_regular(path, &in) > 0) {
    std::snprintf(msg, size, "cannot read config %s: it is a folder, device or pipe, not a file", path);
    return -1;
  }
  if (in) {
    existed = true;
    PcStat st{};
    int r = pc_win_fstat(pc_win_fileno(in), &st);
    if (r == 0) r = read_config(in, path, old, keep);
    if (std::fclose(in) != 0) r = -1;
    if (r != 0) {
      std::snprintf(msg, size, "cannot read config %s", path);
      return -1;
    }
  } else if (errno != ENOENT) {
    std::snprintf(msg, size, "cannot open config %s: %s", path, std::strerror(errno));
    return -1;
  } else {
    for (int& k : keep->last_of_key) k = -1;
    for (int& k : keep->last_of_section) k = -1;
  }

  // 2. Which keys change.
  try {
    for (int k = 0; k < CFG_KEYS; ++k) {
      PcConfigField f = field_at(k);
      std::string now, before;
      if (!value_text(rec, f, &now) || !value_text(old, f, &before)) {
        std::snprintf(msg, size, "invalid config value for %s.%s", sections[f.section], f.key);
        return -1;
      }
      if (now != before) {
        ch->changed[k] = true;
        ch->text[k] = std::move(now);
        ch->any = true;
      }
    }
  } catch (const std::bad_alloc&) {
    std::snprintf(msg, size, "out of memory saving config");
    return -1;
  }
  if (existed && !ch->any) return 0;
  if (!existed && pc_user_ensure_parent(path, msg, size) != 0) return -1;

  // 3. The new text, beside the file.
  std::string tmp;
  ConfigWriter w;
  w.le = keep->line_end;
  w.f = create_temp(path, &tmp);
  if (!w.f) return save_error(path, errno, msg, size);
  if (!ch->any) {
    put(&w, config_template);
  } else {
    for (std::size_t i = 0; i < keep->lines.size(); ++i) {
      const ConfigLine& line = keep->lines[i];
      int at = static_cast<int>(i);
      if (line.key >= 0 && keep->last_of_key[line.key] == at && ch->changed[line.key]) {
        rewrite_line(&w, line, field_at(line.key), ch->text[line.key]);
      } else {
        put(&w, line.bytes);
      }
      for (int s = 0; s < CFG_SECTIONS; ++s)
        if (keep->last_of_section[s] == at) append_keys(&w, *keep, *ch, s, false);
    }
    for (int s = 0; s < CFG_SECTIONS; ++s)
      if (keep->last_of_section[s] < 0) append_keys(&w, *keep, *ch, s, true);
  }

  // 4. On the disk, then in the file's place.
  int err = 0;
  if (std::ferror(w.f)) err = EIO;
  if (!err && std::fflush(w.f) != 0) err = errno ? errno : EIO;
  if (!err && pc_win_fsync(pc_win_fileno(w.f)) != 0) err = errno ? errno : EIO;
  if (std::fclose(w.f) != 0 && !err) err = errno ? errno : EIO;
  if (!err && pc_win_rename(tmp.c_str(), path) != 0) err = errno ? errno : EIO;
  if (err) {
    pc_win_remove(tmp.c_str());
    return save_error(path, err, msg, size);
  }
  return 0;
}
