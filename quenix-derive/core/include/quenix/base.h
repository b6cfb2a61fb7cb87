// The memory of one derive call and the few types the core is built with:
// a view of text, an arena that owns everything a call makes and frees it at
// once, one growable array over it, and a hash table from text to a number.
//
// Everything kept in them is plain data (trivially copyable records, views of
// text), so growing an array is a copy of bytes and nothing is destroyed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

// The core ships at -Og, which keeps its compile cheap but makes every
// function a call: the few one-line helpers on the per-token path are forced
// inline instead.
#if defined(__GNUC__)
#define QUENIX_INLINE inline __attribute__((always_inline))
#elif defined(_MSC_VER)
#define QUENIX_INLINE __forceinline
#else
#define QUENIX_INLINE inline
#endif

// A check of the core's own invariants, made in the developer loop's Debug,
// sanitizer and fuzzing builds (which define QUENIX_CHECKED) and nowhere
// else: a failed one throws InternalError with `what`, which the C ABI
// answers with an internal-error compile error.
#if defined(QUENIX_CHECKED)
#define QUENIX_CHECK(condition, what) ((condition) ? (void)0 : ::quenix::check_failed(what))
#else
#define QUENIX_CHECK(condition, what) ((void)0)
#endif

namespace quenix {

// Throws InternalError{what} (QUENIX_CHECK).
[[noreturn]] void check_failed(const char* what);

// A view of text that lives elsewhere: a pointer and a size, trivially
// copyable. The core's own rather than std::string_view, whose header costs
// each unity file more to parse than the rest of its standard headers
// together: only the members the core uses, each with std::string_view's
// meaning. The tests' conversions are in testing/view.h.
class TextView {
 public:
  static constexpr std::size_t npos = SIZE_MAX;

  constexpr TextView() = default;
  constexpr TextView(const char* data, std::size_t size) : data_(data), size_(size) {}
  // A NUL-terminated string; a literal's size is known at compile time.
  constexpr TextView(const char* text) : data_(text), size_(__builtin_strlen(text)) {}

  QUENIX_INLINE constexpr const char* data() const { return data_; }
  QUENIX_INLINE constexpr std::size_t size() const { return size_; }
  QUENIX_INLINE constexpr bool empty() const { return size_ == 0; }
  QUENIX_INLINE constexpr const char* begin() const { return data_; }
  QUENIX_INLINE constexpr const char* end() const { return data_ + size_; }
  QUENIX_INLINE constexpr char operator[](std::size_t i) const { return data_[i]; }
  QUENIX_INLINE constexpr char front() const { return data_[0]; }
  QUENIX_INLINE constexpr char back() const { return data_[size_ - 1]; }

  QUENIX_INLINE constexpr void remove_prefix(std::size_t n) {
    QUENIX_CHECK(n <= size_, "TextView::remove_prefix past the end");
    data_ += n;
    size_ -= n;
  }
  QUENIX_INLINE constexpr void remove_suffix(std::size_t n) {
    QUENIX_CHECK(n <= size_, "TextView::remove_suffix past the end");
    size_ -= n;
  }
  // At most `n` bytes from `pos`; `pos` past the end is a bug of the caller,
  // and gives the empty view at the end where it is not checked.
  constexpr TextView substr(std::size_t pos, std::size_t n = npos) const {
    QUENIX_CHECK(pos <= size_, "TextView::substr past the end");
    if (pos > size_) pos = size_;
    std::size_t rest = size_ - pos;
    return TextView(data_ + pos, n < rest ? n : rest);
  }
  // The index of the first `c` from `pos`, or npos.
  std::size_t find(char c, std::size_t pos = 0) const {
    if (pos >= size_) return npos;
    const void* at = std::memchr(data_ + pos, c, size_ - pos);
    return at == nullptr ? npos : static_cast<std::size_t>(static_cast<const char*>(at) - data_);
  }

 private:
  const char* data_ = nullptr;
  std::size_t size_ = 0;
};

// Whether two texts are the same bytes.
QUENIX_INLINE bool same_text(TextView a, TextView b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size()) == 0);
}
QUENIX_INLINE bool operator==(TextView a, TextView b) { return same_text(a, b); }
QUENIX_INLINE bool operator!=(TextView a, TextView b) { return !same_text(a, b); }

// "No index": an absent token, node or table entry.
inline constexpr std::uint32_t kNone = UINT32_MAX;

// Bump allocation in chunks from malloc, all freed when the arena is. Throws
// std::bad_alloc when memory runs out (caught at the C ABI).
class Arena {
 public:
  Arena() = default;
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;
  ~Arena();

  QUENIX_INLINE void* allocate(std::size_t size, std::size_t align) {
    auto at = (reinterpret_cast<std::uintptr_t>(next_) + (align - 1)) & ~(align - 1);
    if (next_ == nullptr || at + size > reinterpret_cast<std::uintptr_t>(end_)) {
      return allocate_slow(size, align);
    }
    next_ = reinterpret_cast<char*>(at + size);
    return reinterpret_cast<void*>(at);
  }
  // Room for `n` records of a trivially copyable type, uninitialised.
  template <class T>
  T* allocate_array(std::size_t n) {
    static_assert(__is_trivially_copyable(T), "the arena holds plain data only");
    return static_cast<T*>(allocate(n * sizeof(T), alignof(T)));
  }
  // A copy of `text` that lives as long as the arena.
  TextView copy(TextView text);
  // `a` followed by `b` and `c`, in the arena.
  TextView concat(TextView a, TextView b, TextView c = {});

 private:
  struct Chunk {
    Chunk* previous;
  };
  void* allocate_slow(std::size_t size, std::size_t align);

  Chunk* chunk_ = nullptr;
  char* next_ = nullptr;
  char* end_ = nullptr;
  std::size_t next_chunk_size_ = 16 * 1024;
};

// Grows an array's storage in `arena` to hold at least `needed` elements of
// `element_size` bytes, keeping the first `size`; returns the new storage and
// sets `*capacity`.
void* grow_storage(Arena& arena, void* data, std::uint32_t size, std::uint32_t* capacity,
                   std::uint32_t needed, std::size_t element_size, std::size_t align);

// A growable array of plain records in an arena: a pointer, a size, a
// capacity. Growing copies the records; pointers into it are valid until the
// next push.
template <class T>
class Array {
  static_assert(__is_trivially_copyable(T), "an Array holds plain data only");

 public:
  explicit Array(Arena& arena) : arena_(&arena) {}

  QUENIX_INLINE std::uint32_t size() const { return size_; }
  QUENIX_INLINE bool empty() const { return size_ == 0; }
  QUENIX_INLINE T* data() { return data_; }
  QUENIX_INLINE const T* data() const { return data_; }
  QUENIX_INLINE T* begin() { return data_; }
  QUENIX_INLINE T* end() { return data_ + size_; }
  QUENIX_INLINE const T* begin() const { return data_; }
  QUENIX_INLINE const T* end() const { return data_ + size_; }
  QUENIX_INLINE T& operator[](std::uint32_t i) { return data_[i]; }
  QUENIX_INLINE const T& operator[](std::uint32_t i) const { return data_[i]; }
  QUENIX_INLINE T& back() { return data_[size_ - 1]; }
  QUENIX_INLINE const T& back() const { return data_[size_ - 1]; }

  // The index of the new element.
  QUENIX_INLINE std::uint32_t push(const T& value) {
    if (size_ == capacity_) reserve(size_ + 1);
    data_[size_] = value;
    return size_++;
  }
  void pop() { --size_; }
  void truncate(std::uint32_t size) { size_ = size; }
  void reserve(std::uint32_t needed) {
    if (needed <= capacity_) return;
    data_ = static_cast<T*>(
        grow_storage(*arena_, data_, size_, &capacity_, needed, sizeof(T), alignof(T)));
  }

 private:
  Arena* arena_;
  T* data_ = nullptr;
  std::uint32_t size_ = 0;
  std::uint32_t capacity_ = 0;
};

// The most decimal digits a 32-bit value has.
inline constexpr std::size_t kMaxDecimalDigits = 10;
// The decimal digits of `value` (`0`, `17`), written so that they end at
// `end`, which must have room for kMaxDecimalDigits before it.
TextView decimal(std::uint32_t value, char* end);

// A hash of every byte of `text` (64-bit FNV-1a): keys that share their ends
// do not collide any more than others.
std::uint64_t hash_text(TextView text);

// The core's one hash table: from text to a 32-bit value, in an arena, by
// open addressing over a power-of-two table grown at three quarters full.
// The keys are views; the text they show must live as long as the table.
//
// A key is its text and its hash: hash_text(text), or a hash that mixes
// something more into it (wire::ident_hash mixes in an identifier's
// rawness), which then tells apart keys of one text. Two keys are the same
// when both their texts and their hashes are.
class TextMap {
 public:
  // `slots`: the table's first size, a power of two.
  explicit TextMap(Arena& arena, std::uint32_t slots = 16) : arena_(&arena), first_slots_(slots) {}

  std::uint32_t size() const { return size_; }
  // The value under `key`, or kNone.
  std::uint32_t find(TextView key) const { return find(key, hash_text(key)); }
  std::uint32_t find(TextView key, std::uint64_t hash) const;
  // The value under `key`; when there is none, `value` is stored under it and
  // returned, and `*inserted` (if given) is set.
  std::uint32_t insert(TextView key, std::uint32_t value, bool* inserted = nullptr) {
    return insert(key, hash_text(key), value, inserted);
  }
  std::uint32_t insert(TextView key, std::uint64_t hash, std::uint32_t value,
                       bool* inserted = nullptr);

 private:
  struct Slot {
    const char* key;  // null: empty
    std::uint32_t size;
    std::uint32_t value;
    std::uint64_t hash;
  };
  void grow();

  Arena* arena_;
  Slot* slots_ = nullptr;
  std::uint32_t mask_ = 0;  // slot count - 1
  std::uint32_t size_ = 0;
  std::uint32_t first_slots_;
};

}  // namespace quenix
