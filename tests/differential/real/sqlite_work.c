/* Real work for SQLite over an in-memory database: create tables, insert rows in a transaction, index them, query,
 * aggregate, join, update and delete, and print every answer, so that the recompiled and the emulated run can be
 * compared line by line. The row count is the first argument (default 20000).
 *
 * SQLite is built without an operating-system layer (SQLITE_OS_OTHER): the few services an in-memory database asks
 * of one (randomness, the time, sleeping) come from the small VFS below, the same on every build. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "sqlite3.h"

/* ---- The VFS: no files, a fixed random sequence, the time of day from the C library. ---- */

static int no_open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* out_flags) {
    (void)vfs;
    (void)name;
    (void)flags;
    (void)out_flags;
    /* SQLite calls xClose on a file whose open failed if pMethods is set, so clearing it tells
       SQLite there is nothing to close. */
    file->pMethods = NULL;
    return SQLITE_CANTOPEN;
}

static int no_delete(sqlite3_vfs* vfs, const char* name, int sync) {
    (void)vfs;
    (void)name;
    (void)sync;
    return SQLITE_IOERR_DELETE;
}

static int no_access(sqlite3_vfs* vfs, const char* name, int flags, int* result) {
    (void)vfs;
    (void)name;
    (void)flags;
    *result = 0;
    return SQLITE_OK;
}

static int same_pathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
    (void)vfs;
    /* SQLite's own snprintf takes the size before the buffer, and cuts a name that is too long
       while still ending it with a zero byte. */
    sqlite3_snprintf(size, out, "%s", name);
    return SQLITE_OK;
}

/* A xorshift generator that gives the low byte of each new state. The static state carries on from
   call to call, so a run that asks for the same amounts gets the same bytes. The seed must not be
   zero, because the shifts and XORs would then give zero forever. */
static int fixed_randomness(sqlite3_vfs* vfs, int size, char* out) {
    static unsigned state = 2463534242u;
    int i;
    (void)vfs;
    for (i = 0; i < size; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        out[i] = (char)state;
    }
    return size;
}

/* Reports the whole requested time as slept without waiting. */
static int no_sleep(sqlite3_vfs* vfs, int microseconds) {
    (void)vfs;
    return microseconds;
}

/* The clock is read in whole seconds and scaled to milliseconds, so the last three digits do not
   change within a run. */
static int current_time(sqlite3_vfs* vfs, sqlite3_int64* julian_milliseconds) {
    (void)vfs;
    *julian_milliseconds = (sqlite3_int64)time(NULL) * 1000 + (sqlite3_int64)210866760000000LL;
    return SQLITE_OK;
}

static int current_time_double(sqlite3_vfs* vfs, double* julian_days) {
    sqlite3_int64 milliseconds;
    current_time(vfs, &milliseconds);
    *julian_days = milliseconds / 86400000.0;
    return SQLITE_OK;
}

static int last_error(sqlite3_vfs* vfs, int size, char* out) {
    (void)vfs;
    if (size > 0) {
        out[0] = '\0';
    }
    return 0;
}

/* The order follows sqlite3_vfs field by field. Structure version 2 is what lets SQLite use
   current_time, the integer clock; the last three entries belong to version 3. It cannot be const,
   since registering links it into SQLite's list. */
static sqlite3_vfs memory_only = {
    2, 0, 512, NULL, "memory-only", NULL, no_open, no_delete, no_access, same_pathname, NULL, NULL, NULL, NULL,
    fixed_randomness, no_sleep, current_time_double, last_error, current_time, NULL, NULL, NULL,
};

/* SQLite calls this while initializing, which the first sqlite3_open triggers. The 1 makes this
   VFS the default, so main need not name one. */
int sqlite3_os_init(void) { return sqlite3_vfs_register(&memory_only, 1); }

int sqlite3_os_end(void) { return SQLITE_OK; }

/* ---- The work. ---- */

static sqlite3* db;

/* sqlite3_errmsg describes the latest call on the connection, so this must come directly after the
   call that failed. */
static void fail(const char* what) {
    printf("error in %s: %s\n", what, sqlite3_errmsg(db));
    exit(1);
}

/* Called by sqlite3_exec once per result row. Returning anything but 0 would abort the query. */
static int print_row(void* label, int columns, char** values, char** names) {
    int i;
    (void)names;
    printf("%s:", (const char*)label);
    for (i = 0; i < columns; ++i) {
        printf(" %s", values[i] != NULL ? values[i] : "NULL");
    }
    printf("\n");
    return 0;
}

static void query(const char* label, const char* sql) {
    char* message = NULL;
    if (sqlite3_exec(db, sql, print_row, (void*)label, &message) != SQLITE_OK) {
        printf("error in %s: %s\n", label, message);
        exit(1);
    }
}

static void run(const char* sql) { query("exec", sql); }

/* A linear congruential step that relies on unsigned wraparound. The lowest 8 bits, which repeat
   soonest, are dropped, leaving 24 bits. */
static unsigned next_random(unsigned* state) {
    *state = *state * 1103515245u + 12345u;
    return (*state >> 8) & 0xFFFFFFu;
}

static void insert_rows(int count) {
    static const char* const kNames[] = {"amber", "basalt", "cedar", "dune", "ember", "fjord", "granite", "heath",
                                         "iris", "jade", "kelp", "lichen", "moss", "nettle", "opal", "pine"};
    sqlite3_stmt* insert;
    unsigned state = 7;
    int i;
    if (sqlite3_prepare_v2(db, "INSERT INTO item(name, category, amount, note) VALUES (?, ?, ?, ?)", -1, &insert,
                           NULL) != SQLITE_OK) {
        fail("prepare");
    }
    run("BEGIN");
    for (i = 0; i < count; ++i) {
        char note[64];
        /* The first pass gives r = 13397077: note "fjord-453-odd", name "fjord", category 14 and
           amount 720.77. */
        const unsigned r = next_random(&state);
        snprintf(note, sizeof note, "%s-%u-%s", kNames[r % 16], r % 977, (r & 1) ? "odd" : "even");
        /* The names live as long as the program, so SQLite may keep the pointer. The note below is
           rewritten on each pass and has to be copied, hence SQLITE_TRANSIENT. */
        sqlite3_bind_text(insert, 1, kNames[(r >> 4) % 16], -1, SQLITE_STATIC);
        /* The remainder keeps categories within 0 to 36, the ids the category table is filled
           with, so each item finds its partner in the join. */
        sqlite3_bind_int(insert, 2, (int)((r >> 8) % 37));
        sqlite3_bind_double(insert, 3, (double)(r % 100000) / 100.0 - 250.0);
        sqlite3_bind_text(insert, 4, note, -1, SQLITE_TRANSIENT);
        if (sqlite3_step(insert) != SQLITE_DONE) {
            fail("insert");
        }
        /* A stepped statement must be reset before it can be bound again. Reset keeps the old
           bindings, but all four are replaced on the next pass. */
        sqlite3_reset(insert);
    }
    run("COMMIT");
    /* An unfinalized statement would make the later sqlite3_close fail with SQLITE_BUSY. */
    sqlite3_finalize(insert);
}

int main(int argc, char** argv) {
    /* A zero, negative or non-numeric argument leaves the item table empty. */
    const int rows = argc > 1 ? atoi(argv[1]) : 20000;
    if (sqlite3_open(":memory:", &db) != SQLITE_OK) {
        fail("open");
    }
    printf("sqlite %s\n", sqlite3_libversion());
    run("CREATE TABLE item(id INTEGER PRIMARY KEY, name TEXT NOT NULL, category INTEGER, amount REAL, note TEXT)");
    run("CREATE TABLE category(id INTEGER PRIMARY KEY, label TEXT, weight REAL)");
    run("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 36) "
        "INSERT INTO category SELECT i, printf('group %02d', i), 1.0 / (i + 1) FROM n");
    insert_rows(rows);
    /* Category comes first so that an equality on it and a range on amount, as in "indexed range",
       can be answered from one stretch of the index. */
    run("CREATE INDEX item_category ON item(category, amount)");
    run("CREATE INDEX item_name ON item(name)");

    query("count", "SELECT count(*), count(DISTINCT name), count(DISTINCT category) FROM item");
    query("totals", "SELECT printf('%.2f', sum(amount)), printf('%.4f', avg(amount)), min(amount), max(amount) "
                    "FROM item");
    query("by category", "SELECT category, count(*), printf('%.2f', sum(amount)), min(name), max(note) FROM item "
                         "GROUP BY category ORDER BY category");
    query("by name", "SELECT name, count(*), printf('%.3f', avg(amount)) FROM item GROUP BY name "
                     "HAVING count(*) > 10 ORDER BY 3 DESC, name");
    query("indexed range", "SELECT count(*), printf('%.2f', total(amount)) FROM item WHERE category = 7 "
                           "AND amount BETWEEN 0 AND 300");
    /* The suffix comes from the lowest bit of the same value that picks the note's name, so
       "jade", at index 9, is always paired with "odd". */
    query("like", "SELECT count(*) FROM item WHERE note LIKE 'jade-%-odd'");
    query("join", "SELECT c.label, printf('%.5f', sum(i.amount * c.weight)), count(*) FROM item i "
                  "JOIN category c ON c.id = i.category WHERE i.name IN ('cedar', 'opal') GROUP BY c.id "
                  "ORDER BY c.id LIMIT 12");
    query("subquery", "SELECT name, amount FROM item WHERE amount > (SELECT avg(amount) + 700 FROM item) "
                      "ORDER BY amount DESC, id LIMIT 8");
    /* A window result cannot be filtered in the WHERE of its own SELECT, hence the nested query.
       The id settles equal amounts, so the ranking is fixed. */
    query("window", "SELECT category, name, amount, rank FROM (SELECT category, name, amount, "
                    "row_number() OVER (PARTITION BY category ORDER BY amount DESC, id) AS rank FROM item) "
                    "WHERE rank <= 2 AND category < 6 ORDER BY category, rank");
    query("strings", "SELECT upper(substr(note, 1, 5)), length(group_concat(name, '')), replace(min(note), '-', '+') "
                     "FROM item WHERE category = 3 GROUP BY substr(note, 1, 5) ORDER BY 1 LIMIT 6");
    /* Amount is part of item_category, so this rewrites index entries as well as rows, for the
       eight categories 0, 5, up to 35. */
    run("UPDATE item SET amount = round(amount * 1.1, 2) WHERE category % 5 = 0");
    run("DELETE FROM item WHERE name = 'moss' AND amount < 0");
    query("after changes", "SELECT count(*), printf('%.2f', sum(amount)), "
                           "(SELECT count(*) FROM item WHERE category % 5 = 0) FROM item");
    /* Integer division gives 3 and the remainder keeps the dividend's sign, giving -1. randomblob
       returns one byte even when asked for 0, so the last column depends on the VFS's fixed random
       sequence. */
    query("expressions", "SELECT 7 / 2, 7.0 / 2, -7 % 3, 1e300 * 10, abs(-2147483648), "
                         "printf('%e', 123456.789), cast('42abc' AS INTEGER), hex(randomblob(0))");
    /* Run after the update and delete, so it also checks that both indexes still match the table. */
    query("check", "PRAGMA integrity_check");
    sqlite3_close(db);
    return 0;
}
