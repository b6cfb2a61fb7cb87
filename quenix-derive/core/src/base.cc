/*
 * Supplies the memory and text primitives the rest builds on: an arena, array growth, decimal
 * digits and a hash map keyed by text. Arena memory comes from malloc'ed chunks that are freed
 * together when the arena is destroyed. Growing an array or a map takes fresh arena memory and
 * abandons the old block, which stays allocated until then. Map callers pass the hash along with
 * the key, and must compute it the same way for find and insert.
 */
#include "quenix/base.h"

#include <cstdlib>

#include "quenix/error.h"

namespace quenix {

void check_failed(const char* what) { throw InternalError{what}; }

// Frees raw chunks only; no destructor runs for objects placed in them.
Arena::~Arena() {
  while (chunk_ != nullptr) {
    Chunk* previous = chunk_->previous;
    std::free(chunk_);
    chunk_ = previous;
  }
}

void* Arena::allocate_slow(std::size_t size, std::size_t align) {
  // A chunk of its own for what is large; otherwise the next chunk, each
  // twice the last (up to a megabyte), so a call makes few of them.
  std::size_t header =
      (sizeof(Chunk) + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
  // The extra `align` bytes leave room for padding, so the repeated allocate at the end fits in
  // the new chunk.
  std::size_t wanted = header + size + align;
  std::size_t chunk_size = next_chunk_size_;
  if (wanted > chunk_size) {
    chunk_size = wanted;
  } else if (next_chunk_size_ < 1024 * 1024) {
    next_chunk_size_ *= 2;
  }
  auto* chunk = static_cast<Chunk*>(std::malloc(chunk_size));
  if (chunk == nullptr) throw std::bad_alloc();
  chunk->previous = chunk_;
  chunk_ = chunk;
  // Whatever was left of the previous chunk is given up, though the chunk stays linked for the
  // destructor.
  next_ = reinterpret_cast<char*>(chunk) + header;
  end_ = reinterpret_cast<char*>(chunk) + chunk_size;
  return allocate(size, align);
}

TextView Arena::copy(TextView text) {
  if (text.empty()) return {};
  char* out = allocate_array<char>(text.size());
  std::memcpy(out, text.data(), text.size());
  return {out, text.size()};
}

TextView Arena::concat(TextView a, TextView b, TextView c) {
  std::size_t size = a.size() + b.size() + c.size();
  if (size == 0) return {};
  char* out = allocate_array<char>(size);
  // memcpy must not be given a null pointer even for zero bytes, and an empty view may hold one.
  if (!a.empty()) std::memcpy(out, a.data(), a.size());
  if (!b.empty()) std::memcpy(out + a.size(), b.data(), b.size());
  if (!c.empty()) std::memcpy(out + a.size() + b.size(), c.data(), c.size());
  return {out, size};
}

// Capacity at least doubles, starting from 8: with capacity 8 and 20 needed, 16 is too small and
// 20 is taken. Elements move by memcpy, so they must be trivially copyable.
void* grow_storage(Arena& arena, void* data, std::uint32_t size, std::uint32_t* capacity,
                   std::uint32_t needed, std::size_t element_size, std::size_t align) {
  std::uint64_t grown = *capacity < 8 ? 8 : 2 * static_cast<std::uint64_t>(*capacity);
  if (grown < needed) grown = needed;
  if (grown > UINT32_MAX / 2) throw std::bad_alloc();
  void* fresh = arena.allocate(static_cast<std::size_t>(grown) * element_size, align);
  if (size != 0) std::memcpy(fresh, data, size * element_size);
  *capacity = static_cast<std::uint32_t>(grown);
  return fresh;
}

// Writes digits backwards from `end`: 42 stores `2`, then `4` before it. The do loop makes zero
// come out as `0`.
TextView decimal(std::uint32_t value, char* end) {
  char* first = end;
  do {
    *--first = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  return TextView(first, static_cast<std::size_t>(end - first));
}

std::uint64_t hash_text(TextView text) {
  std::uint64_t h = 0xcbf29ce484222325u;
  for (char c : text) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3u;
  }
  // FNV's low bits depend only on the low bits of each byte; the table
  // indexes with the low bits, so mix the high ones down.
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdu;
  return h ^ (h >> 33);
}

// Probing stops at an empty slot, which exists because insert keeps a quarter of the table free.
std::uint32_t TextMap::find(TextView key, std::uint64_t h) const {
  if (size_ == 0) return kNone;
  for (std::uint32_t i = static_cast<std::uint32_t>(h) & mask_;; i = (i + 1) & mask_) {
    const Slot& slot = slots_[i];
    if (slot.key == nullptr) return kNone;
    if (slot.hash == h && same_text(TextView(slot.key, slot.size), key)) return slot.value;
  }
}

// A key already present keeps its old value, which is returned. With 16 slots the 12th entry fits
// (48 > 48 is false) and the 13th grows the table (52 > 48). The key's text is not copied, so it
// must outlive the map.
std::uint32_t TextMap::insert(TextView key, std::uint64_t h, std::uint32_t value, bool* inserted) {
  if (4 * (static_cast<std::uint64_t>(size_) + 1) > 3 * (static_cast<std::uint64_t>(mask_) + 1) ||
      slots_ == nullptr) {
    grow();
  }
  for (std::uint32_t i = static_cast<std::uint32_t>(h) & mask_;; i = (i + 1) & mask_) {
    Slot& slot = slots_[i];
    if (slot.key == nullptr) {
      // An empty key still needs a non-null pointer to mark the slot used.
      slot = Slot{key.empty() ? "" : key.data(), static_cast<std::uint32_t>(key.size()), value, h};
      ++size_;
      if (inserted) *inserted = true;
      return value;
    }
    if (slot.hash == h && same_text(TextView(slot.key, slot.size), key)) {
      if (inserted) *inserted = false;
      return slot.value;
    }
  }
}

void TextMap::grow() {
  std::uint32_t count = slots_ == nullptr ? first_slots_ : 2 * (mask_ + 1);
  Slot* fresh = arena_->allocate_array<Slot>(count);
  for (std::uint32_t i = 0; i < count; ++i) fresh[i].key = nullptr;
  // Works as a mask only if the count is a power of two, so first_slots_ must be one.
  std::uint32_t mask = count - 1;
  if (slots_ != nullptr) {
    for (std::uint32_t s = 0; s <= mask_; ++s) {
      const Slot& slot = slots_[s];
      if (slot.key == nullptr) continue;
      std::uint32_t i = static_cast<std::uint32_t>(slot.hash) & mask;
      while (fresh[i].key != nullptr) i = (i + 1) & mask;
      fresh[i] = slot;
    }
  }
  slots_ = fresh;
  mask_ = mask;
}

}  // namespace quenix
