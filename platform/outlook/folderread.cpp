// A folder's read: each row of the store handed to a function of the
// statement in one call with all its values (no call into SQLite per
// column), and made there into the row a FolderRows holds.

#include "platform/outlook/folderread_p.h"
#include "platform/outlook/readvalue_p.h"

#include <sqlite3.h>

#include <exception>
#include <utility>

namespace outlook::detail {

namespace {

constexpr int kFolderRowValues = 1 + 3 + PropCount + static_cast<int>(FolderKeys::size());
// The type the sink's pointer is bound with.
constexpr const char* kFolderRowSink = "pelmora-folder-row-sink";

// Allocates a shared row's block with room for its held values after it.
template <class T>
struct RowBlockAllocator {
    using value_type = T;
    size_t values = 0;               // how many values the block holds
    QVariant** at = nullptr;         // told where they go
    RowBlockAllocator(size_t n, QVariant** where) : values(n), at(where) {}
    template <class U>
    RowBlockAllocator(const RowBlockAllocator<U>& o) : values(o.values), at(o.at)
    {
    }
    static size_t head(size_t n) { return (n * sizeof(T) + alignof(QVariant) - 1) / alignof(QVariant) * alignof(QVariant); }
    T* allocate(size_t n)
    {
        static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
        auto* block = static_cast<char*>(::operator new(head(n) + values * sizeof(QVariant)));
        *at = reinterpret_cast<QVariant*>(block + head(n));
        return reinterpret_cast<T*>(block);
    }
    void deallocate(T* p, size_t) noexcept { ::operator delete(p); }
    // The row is an aggregate: made by braces, which every compiler takes.
    template <class U, class... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U{std::forward<Args>(args)...};
    }
    template <class U>
    bool operator==(const RowBlockAllocator<U>& o) const
    {
        return values == o.values && at == o.at;
    }
};

// The row a call of the function hands over (folderRowCall's values after
// the sink), and its keys, into `to`.
void folderRowFrom(sqlite3_value* const* cols, FolderRowSink& to)
{
    RowValues::Placed& values = to.values;
    // The row, its count and its values in one block.
    RowValues::notePlaced(cols + 3, values);
    QVariant* at = nullptr;
    values.at = &at;
    std::shared_ptr<ItemRow> row = std::allocate_shared<ItemRow>(
        RowBlockAllocator<ItemRow>(static_cast<size_t>(values.count), &at), sqlite3_value_int64(cols[1]),
        sqlite3_value_int64(cols[0]), std::as_const(values), false, sqlite3_value_int64(cols[2]) == 0, false,
        uint8_t(0), HeldPattern());
    to.keys.emplace(values, cols + 3 + PropCount);
    row->keysFromName = to.keys->fromName;
    to.row = std::move(row);
}

} // namespace

std::string folderRowCall(const char* folder)
{
    std::string call = kFolderRowFunction;
    call.append("(?2, ").append(folder).append(", id, recurring, ").append(itemColumns());
    call.append(", first_name_key, last_name_key, file_as_key)");
    return call;
}

void bindFolderRowSink(Statement& s, FolderRowSink& sink) { s.bindPointer(2, &sink, kFolderRowSink); }

bool stepFolderRow(Statement& s, FolderRowSink& sink)
{
    sink.row.reset();
    try {
        if (!s.step())
            return false;
    } catch (...) {
        if (sink.failure)
            std::rethrow_exception(std::exchange(sink.failure, nullptr));
        throw;
    }
    if (!sink.row)
        raiseStore(QStringLiteral("A row of the store was not read."));
    return true;
}

void takeFolderRow(sqlite3_context* ctx, int count, sqlite3_value** values)
{
    auto* sink = count == kFolderRowValues
                     ? static_cast<FolderRowSink*>(sqlite3_value_pointer(values[0], kFolderRowSink))
                     : nullptr;
    if (!sink) {
        sqlite3_result_error(ctx, "pelmora_folder_row: not a folder's read", -1);
        return;
    }
    try {
        folderRowFrom(values + 1, *sink);
    } catch (...) {
        sink->failure = std::current_exception();
        sqlite3_result_error(ctx, "pelmora_folder_row: the row could not be read", -1);
    }
}

} // namespace outlook::detail
