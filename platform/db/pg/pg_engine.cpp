// The engine on a PostgreSQL server through libpq. Statements are translated (pg_translate.h) and
// run with Oracle's behaviour: every statement and block is atomic also inside an open transaction
// (a savepoint around it, since the server would otherwise spoil the whole transaction), DDL commits
// first, and errors come in Oracle's words from the server's SQLSTATEs.
#include "platform/db/pg/pg_engine.h"

#include <libpq-events.h>
#include <libpq-fe.h>

#include <QRegularExpression>
#include <QUuid>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>

#include "platform/db/adapter/decimal.h"
#include "platform/db/adapter/plsql.h"
#include "platform/db/adapter/state.h"
#include "platform/db/adapter/stored_number.h"
#include "platform/db/origins.h"
#include "platform/db/own_writes.h"
#include "platform/db/pg/pg_translate.h"
#include "platform/db/pg/pg_writes.h"
#include "platform/db/result_values.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"

namespace db::pg {

namespace {

// What every database served by this engine holds besides the ERP's own schemas: Oracle's meaning of
// operators the server defines otherwise. The schema comes before pg_catalog in the search path, so
// its operators take the place of the server's ones of the same argument types:
// - "||" treats NULL as the empty text, and the empty result is NULL;
// - a date plus or minus a number of days, and the difference of two dates in days;
// - the division of whole numbers is exact (7 / 2 is 3.5);
// - a text compared with a number compares as numbers ('007' = 7).
// Numbers and dates joined to text read as Oracle writes them without a format (the session's
// decimal character; the session's date format).
constexpr int kSupportVersion = 20;
const char* kSupportScript = R"SQL(
CREATE SCHEMA IF NOT EXISTS kolva_ora;
CREATE SCHEMA IF NOT EXISTS kolva;
CREATE OR REPLACE VIEW kolva.dual AS SELECT CAST('X' AS varchar(1)) AS dummy;
-- an operator of the schema, made unless it exists (so the script runs again over an older version)
CREATE OR REPLACE FUNCTION kolva_ora.make_operator(op text, l regtype, r regtype, fn text) RETURNS void LANGUAGE plpgsql AS $f$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_operator WHERE oprname = op AND oprleft = l AND oprright = r
                 AND oprnamespace = 'kolva_ora'::regnamespace) THEN
    EXECUTE format('CREATE OPERATOR kolva_ora.%s (LEFTARG = %s, RIGHTARG = %s, FUNCTION = %s)', op, l, r, fn);
  END IF;
END $f$;

CREATE OR REPLACE FUNCTION kolva_ora.num_text(numeric) RETURNS text LANGUAGE sql STABLE AS $f$
  SELECT pg_catalog.translate(pg_catalog.regexp_replace(pg_catalog.trim_scale($1)::text, '^(-?)0\.', '\1.'),
                              '.', pg_catalog.substr(pg_catalog.current_setting('kolva.nls_numeric', true) || '.', 1, 1))
$f$;
CREATE OR REPLACE FUNCTION kolva_ora.date_text(timestamp) RETURNS text LANGUAGE sql STABLE AS $f$
  SELECT pg_catalog.to_char($1, coalesce(pg_catalog.current_setting('kolva.nls_date_format', true), 'DD/MM/YYYY'))
$f$;
CREATE OR REPLACE FUNCTION kolva_ora.char_text(character) RETURNS text LANGUAGE sql IMMUTABLE AS $f$
  SELECT pg_catalog.textin(pg_catalog.bpcharout($1)) $f$;

CREATE OR REPLACE FUNCTION kolva_ora.cat(text, text) RETURNS text LANGUAGE sql IMMUTABLE AS $f$
  SELECT nullif(pg_catalog.textcat(coalesce($1, ''), coalesce($2, '')), '')
$f$;
CREATE OR REPLACE FUNCTION kolva_ora.cat(text, numeric) RETURNS text LANGUAGE sql STABLE AS $f$
  SELECT kolva_ora.cat($1, kolva_ora.num_text($2)) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.cat(numeric, text) RETURNS text LANGUAGE sql STABLE AS $f$
  SELECT kolva_ora.cat(kolva_ora.num_text($1), $2) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.cat(text, integer) RETURNS text LANGUAGE sql STABLE AS $f$
  SELECT kolva_ora.cat($1, CAST($2 AS text)) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.cat(integer, text) RETURNS text LANGUAGE sql STABLE AS $f$
  SELECT kolva_ora.cat(CAST($1 AS text), $2) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.cat(text, bigint) RETURNS text LANGUAGE sql STABLE AS $f$
  SELECT kolva_ora.cat($1, CAST($2 AS text)) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.cat(bigint, text) RETURNS text LANGUAGE sql STABLE AS $f$
  SELECT kolva_ora.cat(CAST($1 AS text), $2) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.cat(text, timestamp) RETURNS text LANGUAGE sql STABLE AS $f$
  SELECT kolva_ora.cat($1, kolva_ora.date_text($2)) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.cat(timestamp, text) RETURNS text LANGUAGE sql STABLE AS $f$
  SELECT kolva_ora.cat(kolva_ora.date_text($1), $2) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.cat(text, character) RETURNS text LANGUAGE sql IMMUTABLE AS $f$
  SELECT kolva_ora.cat($1, kolva_ora.char_text($2)) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.cat(character, text) RETURNS text LANGUAGE sql IMMUTABLE AS $f$
  SELECT kolva_ora.cat(kolva_ora.char_text($1), $2) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.cat(text, anynonarray) RETURNS text LANGUAGE sql STABLE AS $f$
  SELECT kolva_ora.cat($1, $2::text) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.cat(anynonarray, text) RETURNS text LANGUAGE sql STABLE AS $f$
  SELECT kolva_ora.cat($1::text, $2) $f$;

CREATE OR REPLACE FUNCTION kolva_ora.date_add(timestamp, numeric) RETURNS timestamp LANGUAGE sql IMMUTABLE AS $f$
  SELECT CAST(pg_catalog.timestamp_pl_interval($1, pg_catalog.make_interval(secs => CAST($2 * 86400 AS double precision))) AS timestamp(0))
$f$;
CREATE OR REPLACE FUNCTION kolva_ora.date_add(numeric, timestamp) RETURNS timestamp LANGUAGE sql IMMUTABLE AS $f$
  SELECT kolva_ora.date_add($2, $1) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.date_add(timestamp, integer) RETURNS timestamp LANGUAGE sql IMMUTABLE AS $f$
  SELECT kolva_ora.date_add($1, CAST($2 AS numeric)) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.date_add(timestamp, bigint) RETURNS timestamp LANGUAGE sql IMMUTABLE AS $f$
  SELECT kolva_ora.date_add($1, CAST($2 AS numeric)) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.date_add(integer, timestamp) RETURNS timestamp LANGUAGE sql IMMUTABLE AS $f$
  SELECT kolva_ora.date_add($2, CAST($1 AS numeric)) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.date_sub(timestamp, numeric) RETURNS timestamp LANGUAGE sql IMMUTABLE AS $f$
  SELECT kolva_ora.date_add($1, -$2) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.date_sub(timestamp, integer) RETURNS timestamp LANGUAGE sql IMMUTABLE AS $f$
  SELECT kolva_ora.date_add($1, -CAST($2 AS numeric)) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.date_sub(timestamp, bigint) RETURNS timestamp LANGUAGE sql IMMUTABLE AS $f$
  SELECT kolva_ora.date_add($1, -CAST($2 AS numeric)) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.date_diff(timestamp, timestamp) RETURNS numeric LANGUAGE sql IMMUTABLE AS $f$
  SELECT CAST(EXTRACT(EPOCH FROM pg_catalog.timestamp_mi($1, $2)) AS numeric) / 86400 $f$;

-- A quotient as Oracle keeps it: 20 digits of base 100 (40 decimal digits, 39 when the first digit
-- does not start a pair), zero below 1E-130, ORA-01426 from 1E126 (the order of magnitude read from
-- the double, which is near enough for it). A function of its own, which works the quotient out once:
-- written into the statement, the quotient would be worked out for each time it is named.
CREATE OR REPLACE FUNCTION kolva_ora.number_overflow(numeric) RETURNS numeric LANGUAGE plpgsql IMMUTABLE AS $f$
BEGIN
  RAISE EXCEPTION 'ORA-01426: numeric overflow';
END $f$;
CREATE OR REPLACE FUNCTION kolva_ora.ora_number(x numeric) RETURNS numeric LANGUAGE plpgsql IMMUTABLE AS $f$
BEGIN
  RETURN CASE WHEN x IS NULL OR x = 0 THEN x
              WHEN pg_catalog.abs(x) >= 1e126 THEN kolva_ora.number_overflow(x)
              WHEN pg_catalog.abs(x) < 1e-130 THEN 0
              ELSE pg_catalog.trim_scale(pg_catalog.round(x, CAST((19 - floor(pg_catalog.log(CAST(pg_catalog.abs(x) AS double precision)) / 2.0)) * 2 AS integer)))
         END;
END $f$;
CREATE OR REPLACE FUNCTION kolva_ora.num_div(numeric, numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $f$
  SELECT kolva_ora.ora_number(pg_catalog.numeric_div(pg_catalog.round($1, 130), $2)) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.div(integer, integer) RETURNS numeric LANGUAGE sql IMMUTABLE AS $f$ SELECT kolva_ora.num_div($1, $2) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.div(bigint, bigint) RETURNS numeric LANGUAGE sql IMMUTABLE AS $f$ SELECT kolva_ora.num_div($1, $2) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.div(bigint, integer) RETURNS numeric LANGUAGE sql IMMUTABLE AS $f$ SELECT kolva_ora.num_div($1, $2) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.div(integer, bigint) RETURNS numeric LANGUAGE sql IMMUTABLE AS $f$ SELECT kolva_ora.num_div($1, $2) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.div(numeric, numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $f$ SELECT kolva_ora.num_div($1, $2) $f$;

CREATE OR REPLACE FUNCTION kolva_ora.tn_eq(text, numeric) RETURNS boolean LANGUAGE sql IMMUTABLE AS $f$ SELECT pg_catalog.numeric_eq($1::numeric, $2) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.tn_ne(text, numeric) RETURNS boolean LANGUAGE sql IMMUTABLE AS $f$ SELECT pg_catalog.numeric_ne($1::numeric, $2) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.tn_lt(text, numeric) RETURNS boolean LANGUAGE sql IMMUTABLE AS $f$ SELECT pg_catalog.numeric_lt($1::numeric, $2) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.tn_le(text, numeric) RETURNS boolean LANGUAGE sql IMMUTABLE AS $f$ SELECT pg_catalog.numeric_le($1::numeric, $2) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.tn_gt(text, numeric) RETURNS boolean LANGUAGE sql IMMUTABLE AS $f$ SELECT pg_catalog.numeric_gt($1::numeric, $2) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.tn_ge(text, numeric) RETURNS boolean LANGUAGE sql IMMUTABLE AS $f$ SELECT pg_catalog.numeric_ge($1::numeric, $2) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.nt_eq(numeric, text) RETURNS boolean LANGUAGE sql IMMUTABLE AS $f$ SELECT pg_catalog.numeric_eq($1, $2::numeric) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.nt_ne(numeric, text) RETURNS boolean LANGUAGE sql IMMUTABLE AS $f$ SELECT pg_catalog.numeric_ne($1, $2::numeric) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.nt_lt(numeric, text) RETURNS boolean LANGUAGE sql IMMUTABLE AS $f$ SELECT pg_catalog.numeric_lt($1, $2::numeric) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.nt_le(numeric, text) RETURNS boolean LANGUAGE sql IMMUTABLE AS $f$ SELECT pg_catalog.numeric_le($1, $2::numeric) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.nt_gt(numeric, text) RETURNS boolean LANGUAGE sql IMMUTABLE AS $f$ SELECT pg_catalog.numeric_gt($1, $2::numeric) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.nt_ge(numeric, text) RETURNS boolean LANGUAGE sql IMMUTABLE AS $f$ SELECT pg_catalog.numeric_ge($1, $2::numeric) $f$;

SELECT kolva_ora.make_operator(o, CAST(l AS regtype), CAST(r AS regtype), f) FROM (VALUES
  ('||', 'text', 'text', 'kolva_ora.cat'), ('||', 'text', 'numeric', 'kolva_ora.cat'), ('||', 'numeric', 'text', 'kolva_ora.cat'),
  ('||', 'text', 'integer', 'kolva_ora.cat'), ('||', 'integer', 'text', 'kolva_ora.cat'),
  ('||', 'text', 'bigint', 'kolva_ora.cat'), ('||', 'bigint', 'text', 'kolva_ora.cat'),
  ('||', 'text', 'timestamp', 'kolva_ora.cat'), ('||', 'timestamp', 'text', 'kolva_ora.cat'),
  ('||', 'text', 'character', 'kolva_ora.cat'), ('||', 'character', 'text', 'kolva_ora.cat'),
  ('||', 'text', 'anynonarray', 'kolva_ora.cat'), ('||', 'anynonarray', 'text', 'kolva_ora.cat'),
  ('+', 'timestamp', 'numeric', 'kolva_ora.date_add'), ('+', 'numeric', 'timestamp', 'kolva_ora.date_add'),
  ('+', 'timestamp', 'integer', 'kolva_ora.date_add'), ('+', 'timestamp', 'bigint', 'kolva_ora.date_add'),
  ('+', 'integer', 'timestamp', 'kolva_ora.date_add'),
  ('-', 'timestamp', 'numeric', 'kolva_ora.date_sub'), ('-', 'timestamp', 'integer', 'kolva_ora.date_sub'),
  ('-', 'timestamp', 'bigint', 'kolva_ora.date_sub'), ('-', 'timestamp', 'timestamp', 'kolva_ora.date_diff'),
  ('/', 'integer', 'integer', 'kolva_ora.div'), ('/', 'bigint', 'bigint', 'kolva_ora.div'),
  ('/', 'bigint', 'integer', 'kolva_ora.div'), ('/', 'integer', 'bigint', 'kolva_ora.div'),
  ('/', 'numeric', 'numeric', 'kolva_ora.div'),
  ('=', 'text', 'numeric', 'kolva_ora.tn_eq'), ('<>', 'text', 'numeric', 'kolva_ora.tn_ne'),
  ('<', 'text', 'numeric', 'kolva_ora.tn_lt'), ('<=', 'text', 'numeric', 'kolva_ora.tn_le'),
  ('>', 'text', 'numeric', 'kolva_ora.tn_gt'), ('>=', 'text', 'numeric', 'kolva_ora.tn_ge'),
  ('=', 'numeric', 'text', 'kolva_ora.nt_eq'), ('<>', 'numeric', 'text', 'kolva_ora.nt_ne'),
  ('<', 'numeric', 'text', 'kolva_ora.nt_lt'), ('<=', 'numeric', 'text', 'kolva_ora.nt_le'),
  ('>', 'numeric', 'text', 'kolva_ora.nt_gt'), ('>=', 'numeric', 'text', 'kolva_ora.nt_ge')) v(o, l, r, f);

-- TO_CHAR as Oracle writes without a format (the session's decimal character and date format), and
-- D and G of a number format in the session's characters
CREATE OR REPLACE FUNCTION kolva_ora.to_char(numeric) RETURNS text LANGUAGE sql STABLE AS $f$ SELECT kolva_ora.num_text($1) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.to_char(integer) RETURNS text LANGUAGE sql STABLE AS $f$ SELECT CAST($1 AS text) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.to_char(bigint) RETURNS text LANGUAGE sql STABLE AS $f$ SELECT CAST($1 AS text) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.to_char(double precision) RETURNS text LANGUAGE sql STABLE AS $f$
  SELECT kolva_ora.num_text(CAST($1 AS numeric)) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.to_char(timestamp) RETURNS text LANGUAGE sql STABLE AS $f$ SELECT kolva_ora.date_text($1) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.to_char(text) RETURNS text LANGUAGE sql IMMUTABLE AS $f$ SELECT $1 $f$;
-- A number too wide for its format is a '#' for each character the format writes, sign included (a
-- format's width does not depend on the number: that of zero without FM). The number is named once,
-- so that the server writes the function into the statement.
-- The elements of Oracle's number formats that the server writes otherwise (X, EEEE, L, C, U, TM, B, V)
-- are refused naming the element; '$' is written right before the number, after its sign.
CREATE OR REPLACE FUNCTION kolva_ora.too_wide(r text, fmt text) RETURNS text LANGUAGE plpgsql IMMUTABLE AS $f$
BEGIN
  IF fmt ~* '[XLCUEBTV]' THEN
    RAISE EXCEPTION 'ORA-03001: unimplemented feature: number format element %',
      CASE WHEN fmt ~* 'EEEE' THEN 'EEEE' WHEN fmt ~* 'TM' THEN 'TM' ELSE pg_catalog.upper(pg_catalog.substring(fmt, '(?i)[XLCUBV]')) END;
  END IF;
  IF pg_catalog.strpos(r, '#') > 0 THEN
    RETURN pg_catalog.repeat('#', pg_catalog.length(pg_catalog.to_char(CAST(0 AS numeric), pg_catalog.regexp_replace(fmt, 'fm', '', 'gi'))));
  END IF;
  IF pg_catalog.strpos(fmt, '$') > 0 THEN
    RETURN pg_catalog.regexp_replace(pg_catalog.replace(r, '$', ''), '^( *[-+]?)', '\1$');
  END IF;
  RETURN r;
END $f$;
CREATE OR REPLACE FUNCTION kolva_ora.to_char(numeric, text) RETURNS text LANGUAGE sql STABLE AS $f$
  SELECT kolva_ora.too_wide(pg_catalog.translate(pg_catalog.to_char($1, $2), CASE WHEN pg_catalog.upper($2) ~ '[DG]' THEN '.,' ELSE '' END,
                                                 CASE WHEN pg_catalog.upper($2) ~ '[DG]'
                                                      THEN coalesce(pg_catalog.current_setting('kolva.nls_numeric', true), ',.') ELSE '' END), $2) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.to_char(integer, text) RETURNS text LANGUAGE sql STABLE AS $f$
  SELECT kolva_ora.to_char(CAST($1 AS numeric), $2) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.to_char(bigint, text) RETURNS text LANGUAGE sql STABLE AS $f$
  SELECT kolva_ora.to_char(CAST($1 AS numeric), $2) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.to_char(double precision, text) RETURNS text LANGUAGE sql STABLE AS $f$
  SELECT kolva_ora.to_char(CAST($1 AS numeric), $2) $f$;
-- TO_DATE of what is a date already (a date bind) is that date
CREATE OR REPLACE FUNCTION kolva_ora.to_date(timestamp) RETURNS timestamp LANGUAGE sql IMMUTABLE AS $f$ SELECT $1 $f$;
CREATE OR REPLACE FUNCTION kolva_ora.to_date(timestamp, text) RETURNS timestamp LANGUAGE sql IMMUTABLE AS $f$ SELECT $1 $f$;
-- UPPER and LOWER of a number or a date: of its text as Oracle writes it without a format (a search
-- over any column of a list)
CREATE OR REPLACE FUNCTION kolva_ora.upper(numeric) RETURNS text LANGUAGE sql STABLE AS $f$ SELECT kolva_ora.to_char($1) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.upper(timestamp) RETURNS text LANGUAGE sql STABLE AS $f$ SELECT upper(kolva_ora.to_char($1)) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.lower(numeric) RETURNS text LANGUAGE sql STABLE AS $f$ SELECT kolva_ora.to_char($1) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.lower(timestamp) RETURNS text LANGUAGE sql STABLE AS $f$ SELECT lower(kolva_ora.to_char($1)) $f$;

-- The dictionary views as Oracle names them, over the server's catalog: every schema is a user (the
-- server's own schemas, the link's master$ schemas and the packages' schema$package ones aside).
CREATE OR REPLACE VIEW kolva_ora.all_tab_columns AS
  SELECT CAST(upper(c.table_schema) AS varchar(128)) AS owner, CAST(upper(c.table_name) AS varchar(128)) AS table_name,
         CAST(upper(c.column_name) AS varchar(128)) AS column_name,
         CAST(CASE WHEN c.data_type IN ('character varying', 'text') THEN 'VARCHAR2' WHEN c.data_type = 'character' THEN 'CHAR'
                   WHEN c.data_type IN ('numeric', 'integer', 'bigint', 'smallint') THEN 'NUMBER'
                   WHEN c.data_type LIKE 'timestamp%' OR c.data_type = 'date' THEN 'DATE'
                   WHEN c.data_type = 'bytea' THEN 'BLOB' ELSE upper(c.data_type) END AS varchar(128)) AS data_type,
         CAST(CASE WHEN c.character_maximum_length IS NOT NULL THEN c.character_maximum_length
                   WHEN c.data_type IN ('numeric', 'integer', 'bigint', 'smallint') THEN 22
                   WHEN c.data_type LIKE 'timestamp%' OR c.data_type = 'date' THEN 7 ELSE 4000 END AS numeric) AS data_length,
         CAST(CASE WHEN c.data_type = 'numeric' THEN c.numeric_precision END AS numeric) AS data_precision,
         CAST(CASE WHEN c.data_type = 'numeric' AND c.numeric_precision IS NOT NULL THEN c.numeric_scale END AS numeric) AS data_scale,
         CAST(CASE WHEN c.is_nullable = 'YES' THEN 'Y' ELSE 'N' END AS varchar(1)) AS nullable,
         CAST(c.ordinal_position AS numeric) AS column_id
    FROM information_schema.columns c
   WHERE c.table_schema NOT IN ('pg_catalog', 'information_schema', 'kolva_ora', 'oracle', 'public', 'pg_toast')
     AND position('$' IN c.table_schema) = 0;
CREATE OR REPLACE VIEW kolva_ora.all_users AS
  SELECT CAST(upper(n.nspname) AS varchar(128)) AS username, CAST(100 + row_number() OVER (ORDER BY n.nspname) AS numeric) AS user_id,
         CAST(NULL AS timestamp(0)) AS created
    FROM pg_catalog.pg_namespace n
   WHERE n.nspname NOT IN ('pg_catalog', 'information_schema', 'kolva_ora', 'oracle', 'public', 'pg_toast', 'sys')
     AND n.nspname NOT LIKE 'pg\_%' AND position('$' IN n.nspname) = 0;
CREATE SCHEMA IF NOT EXISTS sys;
CREATE OR REPLACE VIEW sys.all_tab_columns AS SELECT * FROM kolva_ora.all_tab_columns;
CREATE OR REPLACE VIEW sys.all_users AS SELECT * FROM kolva_ora.all_users;

-- A text read as a number as Oracle reads it under the session's characters: only the session's
-- decimal character marks the decimals (under ',.' the text '1.234' is no number, never one and 234
-- thousandths); blanks around it are left out; anything else is ORA-01722.
CREATE OR REPLACE FUNCTION kolva_ora.to_num(text) RETURNS numeric LANGUAGE plpgsql STABLE AS $f$
DECLARE
  d text := pg_catalog.substr(coalesce(pg_catalog.current_setting('kolva.nls_numeric', true), ',.'), 1, 1);
  t text := pg_catalog.btrim($1, E' \t\r\n');
BEGIN
  IF t IS NULL OR t = '' THEN RETURN NULL; END IF;
  IF d <> '.' THEN
    IF pg_catalog.strpos(t, '.') > 0 THEN RAISE EXCEPTION 'ORA-01722: invalid number'; END IF;
    t := pg_catalog.replace(t, d, '.');
  END IF;
  IF t !~ '^[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?$' THEN RAISE EXCEPTION 'ORA-01722: invalid number'; END IF;
  RETURN CAST(t AS numeric);
END $f$;
-- TO_NUMBER: without a format as above; with one, D and G are the session's characters (else '.'
-- and ','), group characters, blanks and '$' are left out.
CREATE OR REPLACE FUNCTION kolva_ora.to_number(text) RETURNS numeric LANGUAGE sql STABLE AS $f$ SELECT kolva_ora.to_num($1) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.to_number(numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $f$ SELECT $1 $f$;
CREATE OR REPLACE FUNCTION kolva_ora.to_number(text, text) RETURNS numeric LANGUAGE plpgsql STABLE AS $f$
DECLARE
  nls text := coalesce(pg_catalog.current_setting('kolva.nls_numeric', true), ',.');
  own boolean := pg_catalog.upper($2) ~ '[DG]';
  dec text := CASE WHEN own THEN pg_catalog.substr(nls, 1, 1) ELSE '.' END;
  grp text := CASE WHEN own THEN pg_catalog.substr(nls, 2, 1) ELSE ',' END;
  t text;
BEGIN
  IF $1 IS NULL THEN RETURN NULL; END IF;
  t := pg_catalog.translate(pg_catalog.replace(pg_catalog.replace($1, grp, ''), dec, chr(1)), ' $', '');
  t := pg_catalog.replace(t, chr(1), '.');
  IF t !~ '^[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?-?$' THEN RAISE EXCEPTION 'ORA-01722: invalid number'; END IF;
  IF t ~ '-$' THEN RETURN -CAST(pg_catalog.rtrim(t, '-') AS numeric); END IF;
  RETURN CAST(t AS numeric);
END $f$;

-- a text compared with, or taking part in the arithmetic of, a number is read as a number
CREATE OR REPLACE FUNCTION kolva_ora.tn_eq(text, numeric) RETURNS boolean LANGUAGE sql STABLE AS $f$ SELECT pg_catalog.numeric_eq(kolva_ora.to_num($1), $2) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.tn_ne(text, numeric) RETURNS boolean LANGUAGE sql STABLE AS $f$ SELECT pg_catalog.numeric_ne(kolva_ora.to_num($1), $2) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.tn_lt(text, numeric) RETURNS boolean LANGUAGE sql STABLE AS $f$ SELECT pg_catalog.numeric_lt(kolva_ora.to_num($1), $2) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.tn_le(text, numeric) RETURNS boolean LANGUAGE sql STABLE AS $f$ SELECT pg_catalog.numeric_le(kolva_ora.to_num($1), $2) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.tn_gt(text, numeric) RETURNS boolean LANGUAGE sql STABLE AS $f$ SELECT pg_catalog.numeric_gt(kolva_ora.to_num($1), $2) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.tn_ge(text, numeric) RETURNS boolean LANGUAGE sql STABLE AS $f$ SELECT pg_catalog.numeric_ge(kolva_ora.to_num($1), $2) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.nt_eq(numeric, text) RETURNS boolean LANGUAGE sql STABLE AS $f$ SELECT pg_catalog.numeric_eq($1, kolva_ora.to_num($2)) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.nt_ne(numeric, text) RETURNS boolean LANGUAGE sql STABLE AS $f$ SELECT pg_catalog.numeric_ne($1, kolva_ora.to_num($2)) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.nt_lt(numeric, text) RETURNS boolean LANGUAGE sql STABLE AS $f$ SELECT pg_catalog.numeric_lt($1, kolva_ora.to_num($2)) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.nt_le(numeric, text) RETURNS boolean LANGUAGE sql STABLE AS $f$ SELECT pg_catalog.numeric_le($1, kolva_ora.to_num($2)) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.nt_gt(numeric, text) RETURNS boolean LANGUAGE sql STABLE AS $f$ SELECT pg_catalog.numeric_gt($1, kolva_ora.to_num($2)) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.nt_ge(numeric, text) RETURNS boolean LANGUAGE sql STABLE AS $f$ SELECT pg_catalog.numeric_ge($1, kolva_ora.to_num($2)) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.tn_add(text, numeric) RETURNS numeric LANGUAGE sql STABLE AS $f$ SELECT kolva_ora.to_num($1) + $2 $f$;
CREATE OR REPLACE FUNCTION kolva_ora.tn_sub(text, numeric) RETURNS numeric LANGUAGE sql STABLE AS $f$ SELECT kolva_ora.to_num($1) - $2 $f$;
CREATE OR REPLACE FUNCTION kolva_ora.tn_mul(text, numeric) RETURNS numeric LANGUAGE sql STABLE AS $f$ SELECT kolva_ora.to_num($1) * $2 $f$;
-- a value read back from its text as the type of `sample` (a NULL of that type)
CREATE OR REPLACE FUNCTION kolva_ora.retype(v text, sample anyelement) RETURNS anyelement LANGUAGE plpgsql STABLE AS $f$
DECLARE r ALIAS FOR $0;
BEGIN
  r := v;
  RETURN r;
END $f$;

CREATE OR REPLACE FUNCTION kolva_ora.tn_div(text, numeric) RETURNS numeric LANGUAGE sql STABLE AS $f$ SELECT kolva_ora.to_num($1) / $2 $f$;
CREATE OR REPLACE FUNCTION kolva_ora.nt_add(numeric, text) RETURNS numeric LANGUAGE sql STABLE AS $f$ SELECT $1 + kolva_ora.to_num($2) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.nt_sub(numeric, text) RETURNS numeric LANGUAGE sql STABLE AS $f$ SELECT $1 - kolva_ora.to_num($2) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.nt_mul(numeric, text) RETURNS numeric LANGUAGE sql STABLE AS $f$ SELECT $1 * kolva_ora.to_num($2) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.nt_div(numeric, text) RETURNS numeric LANGUAGE sql STABLE AS $f$ SELECT $1 / kolva_ora.to_num($2) $f$;
SELECT kolva_ora.make_operator(o, CAST(l AS regtype), CAST(r AS regtype), f) FROM (VALUES
  ('+', 'text', 'numeric', 'kolva_ora.tn_add'), ('-', 'text', 'numeric', 'kolva_ora.tn_sub'),
  ('*', 'text', 'numeric', 'kolva_ora.tn_mul'), ('/', 'text', 'numeric', 'kolva_ora.tn_div'),
  ('+', 'numeric', 'text', 'kolva_ora.nt_add'), ('-', 'numeric', 'text', 'kolva_ora.nt_sub'),
  ('*', 'numeric', 'text', 'kolva_ora.nt_mul'), ('/', 'numeric', 'text', 'kolva_ora.nt_div')) v(o, l, r, f);

-- What a statement stores in a column of the given kind (the store step): a text in a NUMBER column
-- is read as above, in a DATE column in the session's date format (with or without the time); a
-- text longer than its VARCHAR2(n)/CHAR(n) column is refused naming the column; a number or date
-- stored in a text column is written as Oracle writes it.
CREATE OR REPLACE FUNCTION kolva_ora.store_num(numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $f$ SELECT $1 $f$;
CREATE OR REPLACE FUNCTION kolva_ora.store_num(text) RETURNS numeric LANGUAGE sql STABLE AS $f$ SELECT kolva_ora.to_num($1) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.store_date(timestamp) RETURNS timestamp LANGUAGE sql IMMUTABLE AS $f$ SELECT $1 $f$;
CREATE OR REPLACE FUNCTION kolva_ora.store_date(date) RETURNS timestamp LANGUAGE sql IMMUTABLE AS $f$ SELECT CAST($1 AS timestamp) $f$;
-- a text into a DATE column: the session's date format, else that format followed by a time
CREATE OR REPLACE FUNCTION kolva_ora.store_date(text) RETURNS timestamp LANGUAGE plpgsql STABLE AS $f$
DECLARE
  f text := coalesce(pg_catalog.current_setting('kolva.nls_date_format', true), 'DD/MM/YYYY');
BEGIN
  IF $1 IS NULL OR $1 = '' THEN RETURN NULL; END IF;
  BEGIN
    RETURN kolva_ora.to_date($1, f, NULL);
  EXCEPTION WHEN OTHERS THEN
    RETURN kolva_ora.to_date($1, f || ' HH24:MI:SS', NULL);
  END;
END $f$;
CREATE OR REPLACE FUNCTION kolva_ora.store_text(v text, n integer, sch text, tab text, col text) RETURNS text LANGUAGE plpgsql IMMUTABLE AS $f$
BEGIN
  IF pg_catalog.char_length(v) > n THEN
    RAISE EXCEPTION 'ORA-12899: value too large for column "%"."%"."%" (actual: %, maximum: %)', sch, tab, col, pg_catalog.char_length(v), n;
  END IF;
  RETURN v;
END $f$;
CREATE OR REPLACE FUNCTION kolva_ora.store_text(v character, n integer, sch text, tab text, col text) RETURNS text LANGUAGE sql IMMUTABLE AS $f$
  SELECT kolva_ora.store_text(kolva_ora.char_text(v), n, sch, tab, col) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.store_text(v anynonarray, n integer, sch text, tab text, col text) RETURNS text LANGUAGE sql STABLE AS $f$
  SELECT kolva_ora.store_text(kolva_ora.cat(CAST(NULL AS text), v), n, sch, tab, col) $f$;

-- DUAL takes an UPDATE of its one row and keeps it as it is
CREATE OR REPLACE FUNCTION kolva_ora.dual_kept() RETURNS trigger LANGUAGE plpgsql AS $f$ BEGIN RETURN NEW; END $f$;
DO $d$ BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_trigger WHERE tgname = 'dual_kept' AND tgrelid = 'kolva.dual'::regclass) THEN
    CREATE TRIGGER dual_kept INSTEAD OF UPDATE ON kolva.dual FOR EACH ROW EXECUTE FUNCTION kolva_ora.dual_kept();
  END IF;
END $d$;

-- REPLACE without its third argument takes the text out
CREATE OR REPLACE FUNCTION kolva_ora.replace(text, text) RETURNS text LANGUAGE sql IMMUTABLE AS $f$
  SELECT nullif(pg_catalog.replace($1, $2, ''), '') $f$;
-- GREATEST and LEAST are NULL when any argument is
CREATE OR REPLACE FUNCTION kolva_ora.ora_greatest(VARIADIC anycompatiblearray) RETURNS anycompatible LANGUAGE sql IMMUTABLE AS $f$
  SELECT CASE WHEN pg_catalog.array_position($1, NULL) IS NOT NULL THEN NULL ELSE (SELECT max(x) FROM pg_catalog.unnest($1) x) END $f$;
CREATE OR REPLACE FUNCTION kolva_ora.ora_least(VARIADIC anycompatiblearray) RETURNS anycompatible LANGUAGE sql IMMUTABLE AS $f$
  SELECT CASE WHEN pg_catalog.array_position($1, NULL) IS NOT NULL THEN NULL ELSE (SELECT min(x) FROM pg_catalog.unnest($1) x) END $f$;
-- lengths and positions given by a NUMBER
CREATE OR REPLACE FUNCTION kolva_ora.lpad(text, numeric, text) RETURNS text LANGUAGE sql IMMUTABLE AS $f$
  SELECT nullif(pg_catalog.lpad($1, CAST(trunc($2) AS integer), $3), '') $f$;
CREATE OR REPLACE FUNCTION kolva_ora.lpad(text, numeric) RETURNS text LANGUAGE sql IMMUTABLE AS $f$
  SELECT nullif(pg_catalog.lpad($1, CAST(trunc($2) AS integer)), '') $f$;
CREATE OR REPLACE FUNCTION kolva_ora.rpad(text, numeric, text) RETURNS text LANGUAGE sql IMMUTABLE AS $f$
  SELECT nullif(pg_catalog.rpad($1, CAST(trunc($2) AS integer), $3), '') $f$;
CREATE OR REPLACE FUNCTION kolva_ora.rpad(text, numeric) RETURNS text LANGUAGE sql IMMUTABLE AS $f$
  SELECT nullif(pg_catalog.rpad($1, CAST(trunc($2) AS integer)), '') $f$;
-- LISTAGG's result is at most 4000 characters
CREATE OR REPLACE FUNCTION kolva_ora.listagg_fits(text) RETURNS text LANGUAGE plpgsql IMMUTABLE AS $f$
BEGIN
  IF pg_catalog.char_length($1) > 4000 THEN RAISE EXCEPTION 'ORA-01489: result of string concatenation is too long'; END IF;
  RETURN $1;
END $f$;
-- LISTAGG(DISTINCT ...) OVER (...): the values of the window in their order, each once
CREATE OR REPLACE FUNCTION kolva_ora.listagg_distinct(text[], text) RETURNS text LANGUAGE sql IMMUTABLE AS $f$
  SELECT pg_catalog.string_agg(d.x, coalesce($2, '') ORDER BY d.n)
  FROM (SELECT u.x, min(u.n) AS n FROM pg_catalog.unnest($1) WITH ORDINALITY AS u(x, n) WHERE u.x IS NOT NULL GROUP BY u.x) d
$f$;
-- a value as Oracle writes it without a format
CREATE OR REPLACE FUNCTION kolva_ora.as_text(anynonarray) RETURNS text LANGUAGE sql STABLE AS $f$ SELECT kolva_ora.cat(CAST(NULL AS text), $1) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.as_text(text) RETURNS text LANGUAGE sql IMMUTABLE AS $f$ SELECT $1 $f$;

-- Dates as Oracle reads and writes them in the session's language (kolva.nls_date_language:
-- Portuguese unless AMERICAN or ENGLISH), FM switching the fill mode for the rest of the format, RR
-- and RRRR years, and a day, month or hour out of range refused with Oracle's word.
CREATE OR REPLACE FUNCTION kolva_ora.american(nls text) RETURNS boolean LANGUAGE sql STABLE AS $f$
  SELECT coalesce(pg_catalog.upper(coalesce(nullif(pg_catalog.substring(nls, '(?i)NLS_DATE_LANGUAGE\s*=\s*([A-Za-z_ ]+)'), ''),
                                            pg_catalog.current_setting('kolva.nls_date_language', true))) IN ('AMERICAN', 'ENGLISH'), false) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.case_as(name text, elem text) RETURNS text LANGUAGE sql IMMUTABLE AS $f$
  SELECT CASE WHEN pg_catalog.substr(elem, 1, 1) ~ '[A-Z]' AND pg_catalog.substr(elem, 2, 1) ~ '[A-Z]' THEN pg_catalog.upper(name)
              WHEN pg_catalog.substr(elem, 1, 1) ~ '[A-Z]' THEN pg_catalog.upper(pg_catalog.substr(name, 1, 1)) || pg_catalog.lower(pg_catalog.substr(name, 2))
              ELSE pg_catalog.lower(name) END $f$;
CREATE OR REPLACE FUNCTION kolva_ora.to_char(ts timestamp, fmt text, nls text) RETURNS text LANGUAGE plpgsql STABLE AS $f$
DECLARE
  en boolean := kolva_ora.american(nls);
  months text[] := CASE WHEN en THEN ARRAY['JANUARY','FEBRUARY','MARCH','APRIL','MAY','JUNE','JULY','AUGUST','SEPTEMBER','OCTOBER','NOVEMBER','DECEMBER']
                        ELSE ARRAY['JANEIRO','FEVEREIRO','MARÇO','ABRIL','MAIO','JUNHO','JULHO','AGOSTO','SETEMBRO','OUTUBRO','NOVEMBRO','DEZEMBRO'] END;
  mons text[] := CASE WHEN en THEN ARRAY['JAN','FEB','MAR','APR','MAY','JUN','JUL','AUG','SEP','OCT','NOV','DEC']
                      ELSE ARRAY['JAN','FEV','MAR','ABR','MAI','JUN','JUL','AGO','SET','OUT','NOV','DEZ'] END;
  days text[] := CASE WHEN en THEN ARRAY['SUNDAY','MONDAY','TUESDAY','WEDNESDAY','THURSDAY','FRIDAY','SATURDAY']
                      ELSE ARRAY['DOMINGO','SEGUNDA-FEIRA','TERÇA-FEIRA','QUARTA-FEIRA','QUINTA-FEIRA','SEXTA-FEIRA','SÁBADO'] END;
  dys text[] := CASE WHEN en THEN ARRAY['SUN','MON','TUE','WED','THU','FRI','SAT'] ELSE ARRAY['DOM','SEG','TER','QUA','QUI','SEX','SÁB'] END;
  elems text[] := ARRAY['SYEAR','YEAR','SSSSS','MONTH','HH24','HH12','RRRR','YYYY','A.M.','P.M.','DDD','DAY','MON','YYY','HH','MI','SS','DD','DY','MM',
                        'RR','YY','AM','PM','FM','FX','WW','IW','Q','D','J','Y','W'];
  fm boolean := false;
  out text := '';
  i integer := 1;
  n integer := pg_catalog.length(fmt);
  e text; as_written text; c text; j integer; name text;
  wd integer := CAST(EXTRACT(DOW FROM ts) AS integer) + 1;
  mo integer := CAST(EXTRACT(MONTH FROM ts) AS integer);
BEGIN
  IF ts IS NULL OR fmt IS NULL THEN RETURN NULL; END IF;
  WHILE i <= n LOOP
    c := pg_catalog.substr(fmt, i, 1);
    IF c = '"' THEN
      j := pg_catalog.strpos(pg_catalog.substr(fmt, i + 1), '"');
      IF j = 0 THEN j := n - i + 1; END IF;
      out := out || pg_catalog.substr(fmt, i + 1, j - 1);
      i := i + j + 1;
      CONTINUE;
    END IF;
    e := NULL;
    FOREACH as_written IN ARRAY elems LOOP
      IF pg_catalog.upper(pg_catalog.substr(fmt, i, pg_catalog.length(as_written))) = as_written THEN e := as_written; EXIT; END IF;
    END LOOP;
    IF e IS NULL THEN
      IF c ~ '[A-Za-z0-9]' THEN RAISE EXCEPTION 'ORA-01821: date format not recognized'; END IF;
      out := out || c;
      i := i + 1;
      CONTINUE;
    END IF;
    as_written := pg_catalog.substr(fmt, i, pg_catalog.length(e));
    i := i + pg_catalog.length(e);
    IF e = 'FM' THEN fm := NOT fm;
    ELSIF e = 'FX' THEN NULL;
    ELSIF e = 'MONTH' THEN
      name := kolva_ora.case_as(months[mo], as_written);
      IF NOT fm THEN name := pg_catalog.rpad(name, 9); END IF;
      out := out || name;
    ELSIF e = 'MON' THEN out := out || kolva_ora.case_as(mons[mo], as_written);
    ELSIF e = 'DAY' THEN
      name := kolva_ora.case_as(days[wd], as_written);
      IF NOT fm THEN name := pg_catalog.rpad(name, CASE WHEN en THEN 9 ELSE 13 END); END IF;
      out := out || name;
    ELSIF e = 'DY' THEN out := out || kolva_ora.case_as(dys[wd], as_written);
    ELSIF e IN ('YEAR', 'SYEAR') THEN RAISE EXCEPTION 'ORA-03001: unimplemented feature: date format element YEAR';
    ELSIF e = 'SSSSS' THEN
      -- the seconds since midnight, in five digits unless FM
      name := pg_catalog.to_char(ts, 'SSSS');
      out := out || CASE WHEN fm THEN name ELSE pg_catalog.lpad(name, 5, '0') END;
    ELSIF e IN ('AM', 'PM', 'A.M.', 'P.M.') THEN
      out := out || kolva_ora.case_as(CASE WHEN EXTRACT(HOUR FROM ts) < 12 THEN pg_catalog.replace(pg_catalog.replace(e, 'P', 'A'), 'PM', 'AM')
                                          ELSE pg_catalog.replace(e, 'A', 'P') END, as_written);
    ELSE
      out := out || pg_catalog.to_char(ts, CASE WHEN fm THEN 'FM' ELSE '' END ||
                                           CASE e WHEN 'RRRR' THEN 'YYYY' WHEN 'RR' THEN 'YY' ELSE e END);
    END IF;
  END LOOP;
  RETURN out;
END $f$;
CREATE OR REPLACE FUNCTION kolva_ora.to_char(timestamp, text) RETURNS text LANGUAGE sql STABLE AS $f$
  SELECT CASE WHEN pg_catalog.upper($2) ~ '(DY|SSSSS|[ABEFGKLNOPRTUVXZ])' THEN kolva_ora.to_char($1, $2, NULL)
              ELSE pg_catalog.to_char($1, $2) END $f$;

CREATE OR REPLACE FUNCTION kolva_ora.to_date(s text, f text, nls text) RETURNS timestamp LANGUAGE plpgsql STABLE AS $f$
DECLARE
  fu text := pg_catalog.upper(f);
  i integer := 1; j integer := 1; n integer := pg_catalog.length(f); m integer := pg_catalog.length(s);
  cy integer := CAST(EXTRACT(YEAR FROM pg_catalog.now()) AS integer);
  y integer := cy; mo integer := CAST(EXTRACT(MONTH FROM pg_catalog.now()) AS integer); d integer := 1;
  hh integer := 0; mi integer := 0; ss integer := 0;
  e text; w integer; digits text; v integer; c text;
  elems text[] := ARRAY['HH24','HH12','YYYY','RRRR','DD','MM','MI','SS','HH','YY','RR','FM','FX'];
  pt text[] := ARRAY['JANEIRO','FEVEREIRO','MARÇO','ABRIL','MAIO','JUNHO','JULHO','AGOSTO','SETEMBRO','OUTUBRO','NOVEMBRO','DEZEMBRO',
                     'JAN','FEV','MAR','ABR','MAI','JUN','JUL','AGO','SET','OUT','NOV','DEZ'];
  us text[] := ARRAY['JANUARY','FEBRUARY','MARCH','APRIL','MAY','JUNE','JULY','AUGUST','SEPTEMBER','OCTOBER','NOVEMBER','DECEMBER',
                     'JAN','FEB','MAR','APR','MAY','JUN','JUL','AUG','SEP','OCT','NOV','DEC'];
  ptd text[] := ARRAY['DOMINGO','SEGUNDA-FEIRA','TERÇA-FEIRA','QUARTA-FEIRA','QUINTA-FEIRA','SEXTA-FEIRA','SÁBADO',
                      'DOM','SEG','TER','QUA','QUI','SEX','SÁB'];
  usd text[] := ARRAY['SUNDAY','MONDAY','TUESDAY','WEDNESDAY','THURSDAY','FRIDAY','SATURDAY',
                      'SUN','MON','TUE','WED','THU','FRI','SAT'];
  t text;
BEGIN
  IF s IS NULL OR s = '' OR f IS NULL THEN RETURN NULL; END IF;
  IF fu ~ '(MON|DAY|DY|AM|PM|A\.M\.|P\.M\.|J|DDD|SSSSS|"|Q|W)' THEN
    -- names and the rest: the server's own reading, the session's month names in English words
    t := pg_catalog.upper(s);
    IF NOT kolva_ora.american(nls) THEN
      -- the English names are no names of the session's language
      IF t ~ '(JANUARY|FEBRUARY|MARCH|APRIL|JUNE|JULY|AUGUST|SEPTEMBER|OCTOBER|NOVEMBER|DECEMBER|FEB|APR|MAY|AUG|SEP|OCT|DEC)' THEN
        RAISE EXCEPTION 'ORA-01843: not a valid month';
      END IF;
      IF t ~ '(SUNDAY|MONDAY|TUESDAY|WEDNESDAY|THURSDAY|FRIDAY|SATURDAY|SUN|MON|TUE|WED|THU|FRI|SAT)' THEN
        RAISE EXCEPTION 'ORA-01846: not a valid day of the week';
      END IF;
      FOR k IN 1 .. 24 LOOP t := pg_catalog.replace(t, pt[k], us[k]); END LOOP;
      FOR k IN 1 .. 14 LOOP t := pg_catalog.replace(t, ptd[k], usd[k]); END LOOP;
    END IF;
    RETURN CAST(pg_catalog.to_timestamp(t, f) AS timestamp(0));
  END IF;
  WHILE i <= n LOOP
    e := NULL;
    FOREACH t IN ARRAY elems LOOP
      IF pg_catalog.substr(fu, i, pg_catalog.length(t)) = t THEN e := t; EXIT; END IF;
    END LOOP;
    IF e IS NULL THEN
      -- a separator of the format takes the input's separators
      WHILE j <= m AND pg_catalog.substr(s, j, 1) !~ '[A-Za-z0-9]' LOOP j := j + 1; END LOOP;
      i := i + 1;
      CONTINUE;
    END IF;
    i := i + pg_catalog.length(e);
    IF e IN ('FM', 'FX') THEN CONTINUE; END IF;
    WHILE j <= m AND pg_catalog.substr(s, j, 1) = ' ' LOOP j := j + 1; END LOOP;
    IF j > m THEN EXIT; END IF;
    w := CASE WHEN e IN ('YYYY', 'RRRR') THEN 4 ELSE 2 END;
    digits := pg_catalog.substring(pg_catalog.substr(s, j, w), '^[0-9]+');
    IF digits IS NULL THEN RAISE EXCEPTION 'ORA-01858: a non-numeric character was found where a numeric was expected'; END IF;
    j := j + pg_catalog.length(digits);
    v := CAST(digits AS integer);
    IF e = 'DD' THEN d := v;
    ELSIF e = 'MM' THEN mo := v;
    ELSIF e = 'YYYY' THEN y := v;
    ELSIF e = 'YY' THEN y := (cy - cy % 100) + v;
    ELSIF e IN ('RR', 'RRRR') THEN
      IF pg_catalog.length(digits) > 2 THEN y := v;
      ELSIF cy % 100 < 50 THEN y := CASE WHEN v < 50 THEN (cy - cy % 100) + v ELSE (cy - cy % 100) - 100 + v END;
      ELSE y := CASE WHEN v < 50 THEN (cy - cy % 100) + 100 + v ELSE (cy - cy % 100) + v END;
      END IF;
    ELSIF e IN ('HH24', 'HH', 'HH12') THEN hh := v;
    ELSIF e = 'MI' THEN mi := v;
    ELSIF e = 'SS' THEN ss := v;
    END IF;
  END LOOP;
  WHILE j <= m AND pg_catalog.substr(s, j, 1) = ' ' LOOP j := j + 1; END LOOP;
  IF j <= m THEN RAISE EXCEPTION 'ORA-01830: date format picture ends before converting entire input string'; END IF;
  IF mo < 1 OR mo > 12 THEN RAISE EXCEPTION 'ORA-01843: not a valid month'; END IF;
  IF d < 1 OR d > 31 THEN RAISE EXCEPTION 'ORA-01847: day of month must be between 1 and last day of month'; END IF;
  IF y = 0 THEN RAISE EXCEPTION 'ORA-01841: (full) year must be between -4713 and +9999, and not be 0'; END IF;
  IF hh > 23 THEN RAISE EXCEPTION 'ORA-01850: hour must be between 0 and 23'; END IF;
  IF mi > 59 THEN RAISE EXCEPTION 'ORA-01851: minutes must be between 0 and 59'; END IF;
  IF ss > 59 THEN RAISE EXCEPTION 'ORA-01852: seconds must be between 0 and 59'; END IF;
  IF d > CAST(EXTRACT(DAY FROM pg_catalog.make_date(y, mo, 1) + interval '1 month' - interval '1 day') AS integer) THEN
    RAISE EXCEPTION 'ORA-01839: date not valid for month specified';
  END IF;
  RETURN pg_catalog.make_timestamp(y, mo, d, hh, mi, ss);
END $f$;
CREATE OR REPLACE FUNCTION kolva_ora.to_date(text, text) RETURNS timestamp LANGUAGE sql STABLE AS $f$ SELECT kolva_ora.to_date($1, $2, NULL) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.to_date(text) RETURNS timestamp LANGUAGE sql STABLE AS $f$
  SELECT kolva_ora.to_date($1, coalesce(pg_catalog.current_setting('kolva.nls_date_format', true), 'DD/MM/YYYY'), NULL) $f$;

-- the session's user has the session's UID, as on the embedded database
CREATE OR REPLACE VIEW kolva_ora.all_users AS
  SELECT CAST(upper(n.nspname) AS varchar(128)) AS username,
         CAST(CASE WHEN upper(n.nspname) = pg_catalog.current_setting('kolva.username', true)
                   THEN coalesce(nullif(pg_catalog.current_setting('kolva.uid', true), ''), '0')
                   ELSE CAST(100 + row_number() OVER (ORDER BY n.nspname) AS text) END AS numeric) AS user_id,
         CAST(NULL AS timestamp(0)) AS created
    FROM pg_catalog.pg_namespace n
   WHERE n.nspname NOT IN ('pg_catalog', 'information_schema', 'kolva_ora', 'oracle', 'public', 'pg_toast', 'sys')
     AND n.nspname NOT LIKE 'pg\_%' AND position('$' IN n.nspname) = 0;

-- a row of a hierarchical query that is its own ancestor
CREATE OR REPLACE FUNCTION kolva_ora.connect_by_loop() RETURNS boolean LANGUAGE plpgsql VOLATILE AS $f$
BEGIN
  RAISE EXCEPTION 'ORA-01436: CONNECT BY loop in user data';
END $f$;

CREATE OR REPLACE FUNCTION kolva_ora.tn_div(text, numeric) RETURNS numeric LANGUAGE sql STABLE AS $f$ SELECT kolva_ora.num_div(kolva_ora.to_num($1), $2) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.nt_div(numeric, text) RETURNS numeric LANGUAGE sql STABLE AS $f$ SELECT kolva_ora.num_div($1, kolva_ora.to_num($2)) $f$;
-- A product, sum or difference beyond Oracle's range is ORA-01426: the result passes through a
-- domain whose check refuses it (the engine reads the check's name "ora_01426" as that error). Each
-- operand is named once, so the server writes the function into the statement in place of its call,
-- however deep the expression around it (a function that names an operand twice is only written in
-- when the operand is cheap, and is called otherwise, which costs a hundred times the addition).
DO $f$ BEGIN
  CREATE DOMAIN kolva_ora.ora_number_range AS numeric CONSTRAINT ora_01426 CHECK (VALUE > -1e126 AND VALUE < 1e126);
EXCEPTION WHEN duplicate_object THEN NULL;
END $f$;
CREATE OR REPLACE FUNCTION kolva_ora.num_mul(numeric, numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $f$
  SELECT CAST(CAST(pg_catalog.numeric_mul($1, $2) AS kolva_ora.ora_number_range) AS numeric) $f$;
SELECT kolva_ora.make_operator('*', 'numeric', 'numeric', 'kolva_ora.num_mul');
CREATE OR REPLACE FUNCTION kolva_ora.num_add(numeric, numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $f$
  SELECT CAST(CAST(pg_catalog.numeric_add($1, $2) AS kolva_ora.ora_number_range) AS numeric) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.num_sub(numeric, numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $f$
  SELECT CAST(CAST(pg_catalog.numeric_sub($1, $2) AS kolva_ora.ora_number_range) AS numeric) $f$;
SELECT kolva_ora.make_operator('+', 'numeric', 'numeric', 'kolva_ora.num_add');
SELECT kolva_ora.make_operator('-', 'numeric', 'numeric', 'kolva_ora.num_sub');

-- CAST to VARCHAR2(n)/CHAR(n): the value as Oracle writes it, ORA-25137 when longer than n
CREATE OR REPLACE FUNCTION kolva_ora.cast_fits(v text, n integer) RETURNS text LANGUAGE plpgsql IMMUTABLE AS $f$
BEGIN
  IF pg_catalog.char_length(v) > n THEN RAISE EXCEPTION 'ORA-25137: Data value out of range'; END IF;
  RETURN v;
END $f$;
CREATE OR REPLACE FUNCTION kolva_ora.cast_text(v text, n integer) RETURNS text LANGUAGE sql IMMUTABLE AS $f$
  SELECT kolva_ora.cast_fits(v, n) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.cast_text(v anynonarray, n integer) RETURNS text LANGUAGE sql STABLE AS $f$
  SELECT kolva_ora.cast_fits(kolva_ora.as_text(v), n) $f$;

-- AVG as the quotient of SUM and COUNT (the translation's), with Oracle's digits
CREATE OR REPLACE FUNCTION kolva_ora.avg_of(numeric, bigint) RETURNS numeric LANGUAGE sql IMMUTABLE AS $f$ SELECT kolva_ora.num_div($1, $2) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.avg_of(bigint, bigint) RETURNS numeric LANGUAGE sql IMMUTABLE AS $f$ SELECT kolva_ora.num_div($1, $2) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.avg_of(double precision, bigint) RETURNS double precision LANGUAGE sql IMMUTABLE AS $f$ SELECT $1 / $2 $f$;
-- MONTHS_BETWEEN as the embedded engine works it out, in binary floating point: whole months when
-- the days are the same or both the last of their months, else the days and time between them in
-- 31sts of a month; handed over by the double's shortest form (the server's cast to numeric keeps 15
-- digits of a double, orafce's months_between too)
CREATE OR REPLACE FUNCTION kolva_ora.months_between(a timestamp, b timestamp) RETURNS numeric LANGUAGE sql IMMUTABLE AS $f$
  SELECT CASE
    WHEN pg_catalog.date_part('day', a) = pg_catalog.date_part('day', b)
      OR (pg_catalog.date_part('day', a + interval '1 day') = 1 AND pg_catalog.date_part('day', b + interval '1 day') = 1)
    THEN CAST((pg_catalog.date_part('year', a) - pg_catalog.date_part('year', b)) * 12
              + pg_catalog.date_part('month', a) - pg_catalog.date_part('month', b) AS numeric)
    ELSE CAST(CAST((pg_catalog.date_part('year', a) - pg_catalog.date_part('year', b)) * 12
                   + (pg_catalog.date_part('month', a) - pg_catalog.date_part('month', b))
                   + ((pg_catalog.date_part('day', a) + (pg_catalog.date_part('hour', a) * 3600 + pg_catalog.date_part('minute', a) * 60
                                                          + pg_catalog.date_part('second', a)) / CAST(86400 AS double precision))
                      - (pg_catalog.date_part('day', b) + (pg_catalog.date_part('hour', b) * 3600 + pg_catalog.date_part('minute', b) * 60
                                                            + pg_catalog.date_part('second', b)) / CAST(86400 AS double precision)))
                     / CAST(31 AS double precision) AS text) AS numeric)
  END $f$;
CREATE OR REPLACE FUNCTION kolva_ora.months_between(a date, b date) RETURNS numeric LANGUAGE sql IMMUTABLE AS $f$
  SELECT kolva_ora.months_between(CAST(a AS timestamp), CAST(b AS timestamp)) $f$;
-- LIKE of a number or a date matches its text as Oracle writes it without a format
CREATE OR REPLACE FUNCTION kolva_ora.like_num(numeric, text) RETURNS boolean LANGUAGE sql STABLE AS $f$ SELECT pg_catalog.textlike(kolva_ora.num_text($1), $2) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.nlike_num(numeric, text) RETURNS boolean LANGUAGE sql STABLE AS $f$ SELECT pg_catalog.textnlike(kolva_ora.num_text($1), $2) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.like_int(bigint, text) RETURNS boolean LANGUAGE sql IMMUTABLE AS $f$ SELECT pg_catalog.textlike(CAST($1 AS text), $2) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.nlike_int(bigint, text) RETURNS boolean LANGUAGE sql IMMUTABLE AS $f$ SELECT pg_catalog.textnlike(CAST($1 AS text), $2) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.like_date(timestamp, text) RETURNS boolean LANGUAGE sql STABLE AS $f$ SELECT pg_catalog.textlike(kolva_ora.date_text($1), $2) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.nlike_date(timestamp, text) RETURNS boolean LANGUAGE sql STABLE AS $f$ SELECT pg_catalog.textnlike(kolva_ora.date_text($1), $2) $f$;
SELECT kolva_ora.make_operator(o, CAST(l AS regtype), CAST(r AS regtype), f) FROM (VALUES
  ('~~', 'numeric', 'text', 'kolva_ora.like_num'), ('!~~', 'numeric', 'text', 'kolva_ora.nlike_num'),
  ('~~', 'bigint', 'text', 'kolva_ora.like_int'), ('!~~', 'bigint', 'text', 'kolva_ora.nlike_int'),
  ('~~', 'timestamp', 'text', 'kolva_ora.like_date'), ('!~~', 'timestamp', 'text', 'kolva_ora.nlike_date')) v(o, l, r, f);
CREATE OR REPLACE FUNCTION kolva_ora.like_int4(integer, text) RETURNS boolean LANGUAGE sql IMMUTABLE AS $f$ SELECT pg_catalog.textlike(CAST($1 AS text), $2) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.nlike_int4(integer, text) RETURNS boolean LANGUAGE sql IMMUTABLE AS $f$ SELECT pg_catalog.textnlike(CAST($1 AS text), $2) $f$;
SELECT kolva_ora.make_operator('~~', 'integer', 'text', 'kolva_ora.like_int4');
SELECT kolva_ora.make_operator('!~~', 'integer', 'text', 'kolva_ora.nlike_int4');
-- a function's result in double precision stored or cast as a NUMBER: by its shortest form
CREATE OR REPLACE FUNCTION kolva_ora.store_num(double precision) RETURNS numeric LANGUAGE sql IMMUTABLE AS $f$ SELECT CAST(CAST($1 AS text) AS numeric) $f$;
-- (whole numbers as they are, not through the double that the server would prefer for them)
CREATE OR REPLACE FUNCTION kolva_ora.store_num(bigint) RETURNS numeric LANGUAGE sql IMMUTABLE AS $f$ SELECT CAST($1 AS numeric) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.store_num(integer) RETURNS numeric LANGUAGE sql IMMUTABLE AS $f$ SELECT CAST($1 AS numeric) $f$;
-- INSTR from position 0 finds nothing
CREATE OR REPLACE FUNCTION kolva_ora.instr(text, text, integer) RETURNS integer LANGUAGE sql IMMUTABLE AS $f$
  SELECT CASE WHEN $3 = 0 THEN 0 ELSE oracle.instr($1, $2, $3) END $f$;
CREATE OR REPLACE FUNCTION kolva_ora.instr(text, text, integer, integer) RETURNS integer LANGUAGE sql IMMUTABLE AS $f$
  SELECT CASE WHEN $3 = 0 THEN 0 ELSE oracle.instr($1, $2, $3, $4) END $f$;
-- NEXT_DAY: the weekday in the session's date language, by its name or abbreviation (what follows the
-- abbreviation is not read); the time of day is kept
CREATE OR REPLACE FUNCTION kolva_ora.next_day(d timestamp, wd text) RETURNS timestamp LANGUAGE plpgsql STABLE AS $f$
DECLARE
  dys text[] := CASE WHEN kolva_ora.american(NULL) THEN ARRAY['SUN','MON','TUE','WED','THU','FRI','SAT']
                     ELSE ARRAY['DOM','SEG','TER','QUA','QUI','SEX','SÁB'] END;
  w text := pg_catalog.upper(wd);
  ahead integer;
BEGIN
  IF d IS NULL OR wd IS NULL THEN RETURN NULL; END IF;
  FOR k IN 1 .. 7 LOOP
    IF pg_catalog.substr(w, 1, pg_catalog.length(dys[k])) = dys[k] THEN
      ahead := k - (CAST(EXTRACT(DOW FROM d) AS integer) + 1);
      IF ahead <= 0 THEN ahead := ahead + 7; END IF;
      RETURN d + pg_catalog.make_interval(days => ahead);
    END IF;
  END LOOP;
  RAISE EXCEPTION 'ORA-01846: not a valid day of the week';
END $f$;
CREATE OR REPLACE FUNCTION kolva_ora.next_day(d date, wd text) RETURNS timestamp LANGUAGE sql STABLE AS $f$
  SELECT kolva_ora.next_day(CAST(d AS timestamp), wd) $f$;
-- the text functions of a date or a number read it as Oracle writes it without a format
CREATE OR REPLACE FUNCTION kolva_ora.substr(timestamp, integer) RETURNS text LANGUAGE sql STABLE AS $f$ SELECT substr(kolva_ora.date_text($1), $2) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.substr(timestamp, integer, integer) RETURNS text LANGUAGE sql STABLE AS $f$ SELECT substr(kolva_ora.date_text($1), $2, $3) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.length(timestamp) RETURNS integer LANGUAGE sql STABLE AS $f$ SELECT length(kolva_ora.date_text($1)) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.instr(timestamp, text) RETURNS integer LANGUAGE sql STABLE AS $f$ SELECT oracle.instr(kolva_ora.date_text($1), $2) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.instr(timestamp, text, integer) RETURNS integer LANGUAGE sql STABLE AS $f$ SELECT kolva_ora.instr(kolva_ora.date_text($1), $2, $3) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.lpad(timestamp, numeric, text) RETURNS text LANGUAGE sql STABLE AS $f$ SELECT kolva_ora.lpad(kolva_ora.date_text($1), $2, $3) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.rpad(timestamp, numeric, text) RETURNS text LANGUAGE sql STABLE AS $f$ SELECT kolva_ora.rpad(kolva_ora.date_text($1), $2, $3) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.substr(numeric, integer) RETURNS text LANGUAGE sql STABLE AS $f$ SELECT substr(kolva_ora.num_text($1), $2) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.substr(numeric, integer, integer) RETURNS text LANGUAGE sql STABLE AS $f$ SELECT substr(kolva_ora.num_text($1), $2, $3) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.length(numeric) RETURNS integer LANGUAGE sql STABLE AS $f$ SELECT length(kolva_ora.num_text($1)) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.instr(numeric, text) RETURNS integer LANGUAGE sql STABLE AS $f$ SELECT oracle.instr(kolva_ora.num_text($1), $2) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.instr(numeric, text, integer) RETURNS integer LANGUAGE sql STABLE AS $f$ SELECT kolva_ora.instr(kolva_ora.num_text($1), $2, $3) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.lpad(numeric, numeric, text) RETURNS text LANGUAGE sql STABLE AS $f$ SELECT kolva_ora.lpad(kolva_ora.num_text($1), $2, $3) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.rpad(numeric, numeric, text) RETURNS text LANGUAGE sql STABLE AS $f$ SELECT kolva_ora.rpad(kolva_ora.num_text($1), $2, $3) $f$;
-- The columns that server code gives another value. A table that the database's own code (its
-- triggers, its packages) updates is watched by kolva_ora.watch_changes(table): while the engine
-- runs a statement that may run such code (kolva.counting on), each updated row of it adds the
-- columns whose value it changed to kolva.changed (",TABLE.COLUMN,..."), which the engine reads
-- after the statement. Settings of the transaction: a statement that fails takes its marks back.
CREATE OR REPLACE FUNCTION kolva_ora.note_changes() RETURNS trigger LANGUAGE plpgsql AS $f$
DECLARE
  seen text := coalesce(current_setting('kolva.changed', true), '');
  before jsonb := to_jsonb(OLD);
  name text;
BEGIN
  FOR name IN SELECT upper(TG_TABLE_NAME) || '.' || upper(n.key) FROM jsonb_each(to_jsonb(NEW)) n
               WHERE n.value IS DISTINCT FROM before -> n.key LOOP
    IF strpos(seen, ',' || name || ',') = 0 THEN seen := seen || ',' || name || ','; END IF;
  END LOOP;
  PERFORM set_config('kolva.changed', seen, true);
  RETURN NULL;
END $f$;
CREATE OR REPLACE FUNCTION kolva_ora.watch_changes(t regclass) RETURNS void LANGUAGE plpgsql AS $f$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_trigger WHERE tgrelid = t AND tgname = 'kolva$changes') THEN
    EXECUTE format('CREATE TRIGGER "kolva$changes" AFTER UPDATE ON %s FOR EACH ROW '
                   'WHEN (current_setting(''kolva.counting'', true) = ''on'') EXECUTE FUNCTION kolva_ora.note_changes()', t);
  END IF;
END $f$;
-- Positions, lengths, counts and places given by a NUMBER (a column, a literal in arithmetic): Oracle
-- takes their whole part. The parameter is double precision, the type the server prefers among numbers,
-- so that a call with whole numbers still finds the function that takes them, and a bind whose type
-- the server does not know yet finds this one without ambiguity.
CREATE OR REPLACE FUNCTION kolva_ora.whole(double precision) RETURNS integer LANGUAGE sql IMMUTABLE AS $f$ SELECT CAST(trunc($1) AS integer) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.instr(text, text, double precision) RETURNS integer LANGUAGE sql IMMUTABLE AS $f$
  SELECT kolva_ora.instr($1, $2, kolva_ora.whole($3)) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.instr(text, text, double precision, double precision) RETURNS integer LANGUAGE sql IMMUTABLE AS $f$
  SELECT kolva_ora.instr($1, $2, kolva_ora.whole($3), kolva_ora.whole($4)) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.substr(text, double precision) RETURNS text LANGUAGE sql IMMUTABLE AS $f$
  SELECT oracle.substr($1, kolva_ora.whole($2)) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.substr(text, double precision, double precision) RETURNS text LANGUAGE sql IMMUTABLE AS $f$
  SELECT oracle.substr($1, kolva_ora.whole($2), kolva_ora.whole($3)) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.round(numeric, double precision) RETURNS numeric LANGUAGE sql IMMUTABLE AS $f$
  SELECT pg_catalog.round($1, kolva_ora.whole($2)) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.trunc(numeric, double precision) RETURNS numeric LANGUAGE sql IMMUTABLE AS $f$
  SELECT pg_catalog.trunc($1, kolva_ora.whole($2)) $f$;
-- (a date and a whole number: the same, so that neither form is preferred over the other)
CREATE OR REPLACE FUNCTION kolva_ora.add_months(timestamp, integer) RETURNS timestamp LANGUAGE sql STABLE AS $f$
  SELECT CAST(oracle.add_months(CAST($1 AS timestamptz), $2) AS timestamp) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.add_months(timestamp, double precision) RETURNS timestamp LANGUAGE sql STABLE AS $f$
  SELECT kolva_ora.add_months($1, kolva_ora.whole($2)) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.chr(double precision) RETURNS text LANGUAGE sql IMMUTABLE AS $f$ SELECT pg_catalog.chr(kolva_ora.whole($1)) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.bitand(double precision, double precision) RETURNS numeric LANGUAGE sql IMMUTABLE AS $f$
  SELECT CAST(oracle.bitand(CAST(trunc($1) AS bigint), CAST(trunc($2) AS bigint)) AS numeric) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.substrb(text, double precision) RETURNS text LANGUAGE sql IMMUTABLE AS $f$
  SELECT CAST(oracle.substrb(CAST($1 AS oracle.varchar2), kolva_ora.whole($2)) AS text) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.substrb(text, double precision, double precision) RETURNS text LANGUAGE sql IMMUTABLE AS $f$
  SELECT CAST(oracle.substrb(CAST($1 AS oracle.varchar2), kolva_ora.whole($2), kolva_ora.whole($3)) AS text) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.regexp_substr(text, text, double precision) RETURNS text LANGUAGE sql IMMUTABLE AS $f$
  SELECT oracle.regexp_substr($1, $2, kolva_ora.whole($3)) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.regexp_substr(text, text, double precision, double precision) RETURNS text LANGUAGE sql IMMUTABLE AS $f$
  SELECT oracle.regexp_substr($1, $2, kolva_ora.whole($3), kolva_ora.whole($4)) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.regexp_substr(text, text, double precision, double precision, text) RETURNS text LANGUAGE sql IMMUTABLE AS $f$
  SELECT oracle.regexp_substr($1, $2, kolva_ora.whole($3), kolva_ora.whole($4), $5) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.regexp_substr(text, text, double precision, double precision, text, double precision) RETURNS text
  LANGUAGE sql IMMUTABLE AS $f$ SELECT oracle.regexp_substr($1, $2, kolva_ora.whole($3), kolva_ora.whole($4), $5, kolva_ora.whole($6)) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.regexp_instr(text, text, double precision) RETURNS integer LANGUAGE sql IMMUTABLE AS $f$
  SELECT oracle.regexp_instr($1, $2, kolva_ora.whole($3)) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.regexp_instr(text, text, double precision, double precision) RETURNS integer LANGUAGE sql IMMUTABLE AS $f$
  SELECT oracle.regexp_instr($1, $2, kolva_ora.whole($3), kolva_ora.whole($4)) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.regexp_instr(text, text, double precision, double precision, double precision) RETURNS integer
  LANGUAGE sql IMMUTABLE AS $f$ SELECT oracle.regexp_instr($1, $2, kolva_ora.whole($3), kolva_ora.whole($4), kolva_ora.whole($5)) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.regexp_instr(text, text, double precision, double precision, double precision, text) RETURNS integer
  LANGUAGE sql IMMUTABLE AS $f$ SELECT oracle.regexp_instr($1, $2, kolva_ora.whole($3), kolva_ora.whole($4), kolva_ora.whole($5), $6) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.regexp_instr(text, text, double precision, double precision, double precision, text, double precision)
  RETURNS integer LANGUAGE sql IMMUTABLE AS $f$
  SELECT oracle.regexp_instr($1, $2, kolva_ora.whole($3), kolva_ora.whole($4), kolva_ora.whole($5), $6, kolva_ora.whole($7)) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.regexp_count(text, text, double precision) RETURNS integer LANGUAGE sql IMMUTABLE AS $f$
  SELECT oracle.regexp_count($1, $2, kolva_ora.whole($3)) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.regexp_count(text, text, double precision, text) RETURNS integer LANGUAGE sql IMMUTABLE AS $f$
  SELECT oracle.regexp_count($1, $2, kolva_ora.whole($3), $4) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.regexp_replace(text, text, text, double precision) RETURNS text LANGUAGE sql IMMUTABLE AS $f$
  SELECT oracle.regexp_replace($1, $2, $3, kolva_ora.whole($4)) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.regexp_replace(text, text, text, double precision, double precision) RETURNS text LANGUAGE sql IMMUTABLE AS $f$
  SELECT oracle.regexp_replace($1, $2, $3, kolva_ora.whole($4), kolva_ora.whole($5)) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.regexp_replace(text, text, text, double precision, double precision, text) RETURNS text
  LANGUAGE sql IMMUTABLE AS $f$ SELECT oracle.regexp_replace($1, $2, $3, kolva_ora.whole($4), kolva_ora.whole($5), $6) $f$;
-- GREATEST and LEAST compare every argument as the first one's type: like_first(first, x) is x
-- converted to it (after a text the value's text, after a number a text read as a number, after a
-- date a text in the session's date format; a number after a date, or a date after a number, is no
-- value of that type). Whole numbers first take the decimal forms, so that the double precision
-- forms are not preferred for them.
CREATE OR REPLACE FUNCTION kolva_ora.like_first(text, anynonarray) RETURNS text LANGUAGE sql STABLE AS $f$ SELECT kolva_ora.as_text($2) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.like_first(text, text) RETURNS text LANGUAGE sql IMMUTABLE AS $f$ SELECT $2 $f$;
CREATE OR REPLACE FUNCTION kolva_ora.like_first(numeric, numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $f$ SELECT $2 $f$;
CREATE OR REPLACE FUNCTION kolva_ora.like_first(numeric, text) RETURNS numeric LANGUAGE sql STABLE AS $f$ SELECT kolva_ora.to_num($2) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.like_first(integer, numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $f$ SELECT $2 $f$;
CREATE OR REPLACE FUNCTION kolva_ora.like_first(integer, text) RETURNS numeric LANGUAGE sql STABLE AS $f$ SELECT kolva_ora.to_num($2) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.like_first(bigint, numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $f$ SELECT $2 $f$;
CREATE OR REPLACE FUNCTION kolva_ora.like_first(bigint, text) RETURNS numeric LANGUAGE sql STABLE AS $f$ SELECT kolva_ora.to_num($2) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.like_first(double precision, double precision) RETURNS double precision LANGUAGE sql IMMUTABLE AS $f$ SELECT $2 $f$;
CREATE OR REPLACE FUNCTION kolva_ora.like_first(double precision, text) RETURNS double precision LANGUAGE sql STABLE AS $f$
  SELECT CAST(kolva_ora.to_num($2) AS double precision) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.like_first(timestamp, timestamp) RETURNS timestamp LANGUAGE sql IMMUTABLE AS $f$ SELECT $2 $f$;
CREATE OR REPLACE FUNCTION kolva_ora.like_first(timestamp, text) RETURNS timestamp LANGUAGE sql STABLE AS $f$ SELECT kolva_ora.store_date($2) $f$;
CREATE OR REPLACE FUNCTION kolva_ora.like_first(timestamp, numeric) RETURNS timestamp LANGUAGE plpgsql IMMUTABLE AS $f$
BEGIN
  RAISE EXCEPTION 'ORA-00932: inconsistent datatypes: expected DATE got NUMBER';
END $f$;
CREATE OR REPLACE FUNCTION kolva_ora.like_first(numeric, timestamp) RETURNS numeric LANGUAGE plpgsql IMMUTABLE AS $f$
BEGIN
  RAISE EXCEPTION 'ORA-00932: inconsistent datatypes: expected NUMBER got DATE';
END $f$;
-- numbers and dates of two kinds joined by || without a text between them: their texts as Oracle
-- writes them (not two of one kind: the server would take a literal text beside such a value for one
-- of its kind)
DO $d$
DECLARE l text; r text;
BEGIN
  FOREACH l IN ARRAY ARRAY['integer', 'bigint', 'numeric', 'timestamp'] LOOP
    FOREACH r IN ARRAY ARRAY['integer', 'bigint', 'numeric', 'timestamp'] LOOP
      CONTINUE WHEN l = r;
      EXECUTE pg_catalog.format('CREATE OR REPLACE FUNCTION kolva_ora.cat(%s, %s) RETURNS text LANGUAGE sql STABLE AS '
                                '$b$ SELECT kolva_ora.cat(kolva_ora.as_text($1), kolva_ora.as_text($2)) $b$', l, r);
      PERFORM kolva_ora.make_operator('||', CAST(l AS regtype), CAST(r AS regtype), 'kolva_ora.cat');
    END LOOP;
  END LOOP;
END $d$;
CREATE OR REPLACE FUNCTION kolva_ora.version() RETURNS integer LANGUAGE sql IMMUTABLE AS $f$ SELECT 20 $f$;
)SQL";

[[noreturn]] void raise(int code, const std::string& text) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "ORA-%05d: ", code);
  throw rtl::EDatabaseError(QString::fromStdString(buf + text), code);
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string field(const PGresult* r, int code) {
  const char* f = PQresultErrorField(r, code);
  return f ? f : "";
}

// A server name as Oracle writes it: a package's schema "KOLVA$PKG_X" is KOLVA.PKG_X.
std::string oracleName(std::string name) {
  std::replace(name.begin(), name.end(), '$', '.');
  return name;
}

constexpr const char* kLostConnection =
    "A conexão com o servidor de banco de dados foi perdida e nada do que estava sendo gravado foi gravado. "
    "Confira os dados e repita a operação: a conexão é refeita na próxima ação.";

// The server's error in Oracle's words (sql: the statement that failed, when known).
[[noreturn]] void raiseServer(const PGresult* r, PGconn* conn, char dml, int lockTimeoutMs, const std::string* sql = nullptr) {
  // a server restarted, a connection terminated, a network gone: whatever the last words were
  if (conn && PQstatus(conn) == CONNECTION_BAD) raise(3113, kLostConnection);
  std::string state = r ? field(r, PG_DIAG_SQLSTATE) : "";
  std::string msg = r ? field(r, PG_DIAG_MESSAGE_PRIMARY) : "";
  if (msg.empty()) msg = PQerrorMessage(conn);
  while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' ')) msg.pop_back();
  std::string schema = upper(field(r, PG_DIAG_SCHEMA_NAME)), table = upper(field(r, PG_DIAG_TABLE_NAME)),
              column = upper(field(r, PG_DIAG_COLUMN_NAME)), constraint = upper(field(r, PG_DIAG_CONSTRAINT_NAME));
  // server code raising an Oracle error keeps its words and code
  if (msg.rfind("ORA-", 0) == 0 || msg.rfind("PLS-", 0) == 0) throw rtl::EDatabaseError(QString::fromStdString(msg), std::atoi(msg.c_str() + 4));
  auto is = [&](const char* s) { return state == s; };
  auto cls = [&](const char* c) { return state.rfind(c, 0) == 0; };
  if (is("23505")) {
    // a constraint without a name of its own is named by its columns, as Oracle names it
    std::string c = constraint, detail = field(r, PG_DIAG_MESSAGE_DETAIL);
    bool generated = c.size() > 5 && (c.compare(c.size() - 5, 5, "_PKEY") == 0 || c.compare(c.size() - 4, 4, "_KEY") == 0);
    size_t open = detail.find("Key ("), close = detail.find(")=(");
    if (generated && open != std::string::npos && close != std::string::npos) {
      std::string cols = upper(detail.substr(open + 5, close - open - 5)), named;
      size_t from = 0;
      for (;;) {
        size_t comma = cols.find(", ", from);
        named += (named.empty() ? "" : ", ") + schema + "." + table + "." + cols.substr(from, comma - from);
        if (comma == std::string::npos) break;
        from = comma + 2;
      }
      raise(1, "unique constraint (" + named + ") violated");
    }
    raise(1, "unique constraint (" + schema + "." + c + ") violated");
  }
  if (is("23502")) {
    std::string what = "\"" + schema + "\".\"" + table + "\".\"" + column + "\"";
    if (dml == 'U') raise(1407, "cannot update (" + what + ") to NULL");
    raise(1400, "cannot insert NULL into (" + what + ")");
  }
  if (is("23503")) {
    // a reference without a name of its own is named by the child's table and columns, as on the
    // embedded database (the server names it <table>_<columns>_fkey)
    std::string named = schema + "." + constraint;
    const std::string prefix = table + "_";
    if (constraint.size() > prefix.size() + 5 && constraint.rfind(prefix, 0) == 0 &&
        constraint.compare(constraint.size() - 5, 5, "_FKEY") == 0)
      named = schema + "." + table + "." + constraint.substr(prefix.size(), constraint.size() - prefix.size() - 5);
    // a reference added to a table whose rows break it
    if (dml == 0 && sql && upper(sql->substr(0, 11)) == "ALTER TABLE") raise(2298, "cannot validate (" + named + ") - parent keys not found");
    if (dml == 'D' || msg.find("still referenced") != std::string::npos || msg.rfind("update or delete on table", 0) == 0)
      raise(2292, "integrity constraint (" + named + ") violated - child record found");
    raise(2291, "integrity constraint (" + named + ") violated - parent key not found");
  }
  // the range of Oracle's numbers (kolva_ora.ora_number_range)
  if (is("23514") && constraint == "ORA_01426") raise(1426, "numeric overflow");
  if (is("23514")) raise(2290, "check constraint (" + schema + "." + constraint + ") violated");
  // the name in "relation \"kolva_fin.x\" does not exist", "column c.x does not exist", "function f(numeric) ..."
  auto named = [&](const char* prefix) {
    std::string n = msg.substr(std::strlen(prefix));
    size_t end = n.find(" of relation ");
    if (end == std::string::npos) end = n.find(" does not exist");
    n = n.substr(0, end);
    size_t paren = n.find('(');
    if (paren != std::string::npos) n = n.substr(0, paren);
    std::string out;
    for (char ch : n)
      if (ch != '"') out.push_back(ch);
    return upper(out);
  };
  if (is("42P01")) raise(942, "table or view does not exist (" + (msg.rfind("relation ", 0) == 0 ? named("relation ") : msg) + ")");
  if (is("42703")) {
    if (msg.rfind("column ", 0) == 0) raise(904, "\"" + named("column ") + "\": invalid identifier");
    raise(904, "invalid identifier (" + msg + ")");
  }
  if (is("42883")) {
    if (msg.rfind("operator", 0) == 0) raise(932, "inconsistent datatypes (" + msg + ")");
    // a value of another kind than its column's (a date in a NUMBER column, ...)
    if (msg.rfind("function kolva_ora.store_", 0) == 0) raise(932, "inconsistent datatypes");
    if (msg.rfind("function ", 0) == 0) raise(904, "\"" + oracleName(named("function ")) + "\": invalid identifier");
    raise(904, "invalid identifier (" + msg + ")");
  }
  if (is("3F000")) {
    // a function of a package (or schema) the database lacks: named by the statement's call of it
    const size_t q = msg.find('"'), e = q == std::string::npos ? q : msg.find('"', q + 1);
    std::string name = e == std::string::npos ? std::string() : msg.substr(q + 1, e - q - 1);
    if (sql && !name.empty()) {
      for (const std::string& at : {name + ".", "\"" + name + "\"."}) {
        const size_t p = sql->find(at);
        if (p == std::string::npos) continue;
        size_t k = p + at.size();
        while (k < sql->size() && (std::isalnum(static_cast<unsigned char>((*sql)[k])) || (*sql)[k] == '_')) ++k;
        name = sql->substr(p, k - p);
        break;
      }
    }
    std::string bare;
    for (char ch : name)
      if (ch != '"') bare.push_back(ch);
    raise(904, "\"" + oracleName(upper(bare)) + "\": invalid identifier");
  }
  if (is("42804") || is("42846") || is("42725")) raise(932, "inconsistent datatypes (" + msg + ")");
  if (is("42702")) raise(918, "column ambiguously defined (" + msg + ")");
  if (is("42830")) raise(2270, "no matching unique or primary key for this column-list");
  if (is("42710") && msg.rfind("constraint ", 0) == 0) raise(2264, "name already used by an existing constraint");
  if (is("42P07") || is("42710") || is("42P06") || is("42723")) raise(955, "name is already used by an existing object (" + msg + ")");
  if (is("42601") && msg.find("decimal point") != std::string::npos) raise(1481, "invalid number format model");
  if (is("42601")) {
    if (msg.find("at end of input") != std::string::npos) raise(936, "missing expression");
    raise(900, "invalid SQL statement (" + msg + ")");
  }
  if (is("42501")) raise(1031, "insufficient privileges");
  if (is("22012")) raise(1476, "divisor is equal to zero");
  // SQRT of a negative number, LN or LOG of zero or less, POWER of a negative number to a fraction
  if (is("2201E") || is("2201F")) raise(1428, "argument is out of range");
  if (is("22001")) raise(12899, "value too large for column (" + msg + ")");
  if (is("22003")) raise(1438, "value larger than specified precision allowed for this column");
  if (is("22P02")) {
    if (msg.find("numeric") != std::string::npos || msg.find("integer") != std::string::npos) raise(1722, "invalid number");
    raise(1858, "a non-numeric character was found where a numeric was expected");
  }
  if ((is("22007") || is("22008") || is("22023")) && msg.find("round/trunc format") != std::string::npos)
    raise(1899, "bad precision specifier");
  if (is("22007") || is("22008")) {
    // the day and month of the text the server refused ("31/02/2026"), as Oracle tells them apart
    int d = 0, m = 0, y = 0;
    size_t q = msg.find('"');
    if (q != std::string::npos && std::sscanf(msg.c_str() + q + 1, "%d/%d/%d", &d, &m, &y) == 3) {
      if (m < 1 || m > 12) raise(1843, "not a valid month");
      if (d < 1 || d > 31) raise(1847, "day of month must be between 1 and last day of month");
      raise(1839, "date not valid for month specified");
    }
    raise(1847, "day of month must be between 1 and last day of month (" + msg + ")");
  }
  if (is("21000")) raise(1427, "single-row subquery returns more than one row");
  if (is("55P03")) {
    char waited[32];
    std::snprintf(waited, sizeof waited, "%g", lockTimeoutMs / 1000.0);
    raise(54, "resource busy and acquire with NOWAIT specified or timeout expired (the row is locked by another session; waited " +
                  std::string(waited) + " s)");
  }
  if (is("40P01")) raise(60, "deadlock detected while waiting for resource");
  if (is("40001")) raise(8177, "can't serialize access for this transaction");
  if (is("3B001") || is("25P01")) raise(1086, "savepoint never established in this session or is invalid");
  if (is("55000") && msg.find("currval") != std::string::npos) raise(8002, "sequence CURRVAL is not yet defined in this session");
  if (is("57014")) raise(1013, "user requested cancel of current operation");
  if (cls("08") || state.empty()) raise(3113, "end-of-file on communication channel (" + msg + ")");
  if (cls("53")) raise(1653, "unable to extend table (" + msg + ")");
  raise(604, "error occurred at recursive SQL level 1: " + msg);
}

// Why a connection could not be made, in the clerk's words and with what to do (libpq tells the
// cause only in its message's text); the server is named without the password.
[[noreturn]] void ConnectFailure(const QString& uri, const QString& libpq) {
  const QString server = WithoutPassword(uri);
  QString why = libpq.trimmed();
  auto has = [&](const char* t) { return why.contains(QLatin1String(t), Qt::CaseInsensitive); };
  auto quoted = [&](const char* after) {
    const int at = why.indexOf(QLatin1String(after));
    if (at < 0) return QString();
    const int b = why.indexOf(QLatin1Char('"'), at), e = b < 0 ? -1 : why.indexOf(QLatin1Char('"'), b + 1);
    return e < 0 ? QString() : why.mid(b + 1, e - b - 1);
  };
  auto fail = [&](int code, const QString& text) -> void {
    throw rtl::EDatabaseError(QStringLiteral("ORA-%1: ").arg(code, 5, 10, QLatin1Char('0')) + text, code);
  };
  if (has("password authentication failed") || has("no password supplied") || has("password is missing"))
    fail(1017, QStringLiteral("O servidor %1 recusou a senha do usuário \"%2\". Confira a senha desta estação no arquivo "
                              "~/.pgpass (ou peça ao administrador do banco de dados que a defina de novo).")
                   .arg(server, quoted("for user")));
  if (has("does not exist") && has("role \""))
    fail(1017, QStringLiteral("O usuário \"%1\" não existe no servidor %2. Confira o nome do usuário na URI do servidor, ou "
                              "peça ao administrador do banco de dados que crie o papel de login desta estação.")
                   .arg(quoted("role"), server));
  if (has("is not permitted to log in"))
    fail(1045, QStringLiteral("O papel \"%1\" não pode entrar no servidor %2: peça ao administrador do banco de dados um papel "
                              "de login (LOGIN) para esta estação.")
                   .arg(quoted("role"), server));
  if (has("no pg_hba.conf entry"))
    fail(12537, QStringLiteral("O servidor %1 não aceita conexões desta estação com este usuário: peça ao administrador do banco "
                               "de dados que inclua a rede das estações no pg_hba.conf.")
                    .arg(server));
  if (has("does not exist") && has("database \""))
    fail(12514, QStringLiteral("O banco de dados \"%1\" não existe no servidor %2. Confira o nome do banco na URI do servidor.")
                    .arg(quoted("database"), server));
  if (has("too many clients") || has("too many connections") || has("connection slots are reserved"))
    fail(18, QStringLiteral("O servidor %1 já tem todas as conexões que aceita em uso. Feche o programa nas estações que não "
                            "o usam, ou peça ao administrador do banco de dados que aumente max_connections (duas por estação).")
                 .arg(server));
  if (has("starting up") || has("shutting down") || has("recovery mode") || has("not yet accepting connections"))
    fail(1033, QStringLiteral("O servidor %1 está sendo iniciado ou desligado. Tente de novo em alguns instantes.").arg(server));
  if (has("could not translate host name"))
    fail(12545, QStringLiteral("O endereço do servidor %1 não foi encontrado na rede. Confira o nome do servidor na URI.").arg(server));
  if (has("connection refused") || has("could not connect") || has("no such file or directory") || has("timeout expired") ||
      has("network is unreachable") || has("no route to host") || has("server closed the connection"))
    fail(12541, QStringLiteral("O servidor %1 não responde. Confira se o servidor PostgreSQL está ligado e aceita conexões da "
                               "rede (listen_addresses) e se o endereço e a porta da URI estão certos.")
                    .arg(server));
  if (has("invalid") || has("missing \"=\"") || has("unterminated quoted string"))
    fail(12154, QStringLiteral("A URI do servidor %1 não é válida (%2). Use a forma postgresql://USUÁRIO@SERVIDOR:PORTA/BANCO.")
                    .arg(server, why.section(QLatin1Char('\n'), 0, 0)));
  fail(12154, QStringLiteral("Não foi possível conectar ao servidor %1 (%2).").arg(server, why.section(QLatin1Char('\n'), 0, 0)));
  std::abort();
}

constexpr unsigned kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26, kFloat4 = 700, kFloat8 = 701,
                   kBpchar = 1042, kVarchar = 1043, kText = 25, kDate = 1082, kTimestamp = 1114, kTimestampTz = 1184, kNumeric = 1700;

// A date or timestamp as the server writes it ("2024-03-15", "2024-03-15 10:20:30.5", with a zone after
// it for a timestamptz): read by hand in its usual form, by sscanf in any other.
rtl::TDateTime parseTimestamp(const char* s, int n) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0;
  double sec = 0;
  auto two = [&](int at, int& out) {
    if (at + 2 > n || s[at] < '0' || s[at] > '9' || s[at + 1] < '0' || s[at + 1] > '9') return false;
    out = (s[at] - '0') * 10 + (s[at + 1] - '0');
    return true;
  };
  bool plain = n >= 10 && s[4] == '-' && s[7] == '-';
  for (int k = 0; plain && k < 4; ++k) {
    plain = s[k] >= '0' && s[k] <= '9';
    y = y * 10 + (s[k] - '0');
  }
  plain = plain && two(5, mo) && two(8, d);
  if (plain && n > 10) {
    int whole = 0;
    plain = s[10] == ' ' && two(11, h) && n > 13 && s[13] == ':' && two(14, mi) && n > 16 && s[16] == ':' && two(17, whole);
    int at = 19;
    int64_t fraction = 0, scale = 1;
    if (plain && at < n && s[at] == '.')
      for (++at; at < n && s[at] >= '0' && s[at] <= '9' && scale < 1000000000; ++at) {
        fraction = fraction * 10 + (s[at] - '0');
        scale *= 10;
      }
    // (the seconds as the exact quotient of their digits: the double strtod reads from them)
    sec = static_cast<double>(whole * scale + fraction) / static_cast<double>(scale);
    plain = plain && (at == n || s[at] == '+' || s[at] == '-');
  }
  if (!plain) {
    h = mi = 0;
    sec = 0;
    if (std::sscanf(s, "%d-%d-%d %d:%d:%lf", &y, &mo, &d, &h, &mi, &sec) < 3) return 0;
  }
  double t = rtl::EncodeDate(y, mo, d);
  double frac = (h * 3600.0 + mi * 60.0 + sec) / 86400.0;
  return t >= 0 ? t + frac : t - frac;
}

struct ColumnKind {
  ColumnInfo info;
  unsigned oid = 0;
  bool wholeNumber = false;
};

ColumnKind columnOf(const PGresult* r, int c) {
  ColumnKind k;
  std::string name = PQfname(r, c);
  bool hasUpper = false;
  for (char ch : name) hasUpper = hasUpper || std::isupper(static_cast<unsigned char>(ch));
  k.info.name = QString::fromUtf8(hasUpper ? name : upper(name));
  k.oid = PQftype(r, c);
  int mod = PQfmod(r, c);
  switch (k.oid) {
    case kBool:
    case kInt8:
    case kOid:
      k.info.type = ColumnType::Integer;
      k.wholeNumber = true;
      break;
    case kInt2:
    case kInt4:
      // a number literal or a function's whole number (LENGTH, INSTR): Oracle's NUMBER without a
      // precision, a float field as on the embedded engine (the tables' columns are numeric, and a
      // count or a row number is the server's int8)
      k.info.type = ColumnType::Float;
      k.wholeNumber = true;
      break;
    case kFloat4:
    case kFloat8:
      k.info.type = ColumnType::Float;
      break;
    case kNumeric:
      if (mod >= 4) {
        k.info.precision = ((mod - 4) >> 16) & 0xffff;
        k.info.scale = (mod - 4) & 0xffff;
      }
      k.wholeNumber = k.info.scale == 0 && k.info.precision > 0;
      k.info.type = k.wholeNumber ? ColumnType::Integer : ColumnType::Float;
      break;
    case kDate:
    case kTimestamp:
    case kTimestampTz:
      k.info.type = ColumnType::DateTime;
      break;
    case kBytea:
      k.info.type = ColumnType::Blob;
      break;
    case kBpchar:
    case kVarchar:
      k.info.type = ColumnType::String;
      if (mod >= 4) k.info.size = mod - 4;
      break;
    default:
      k.info.type = ColumnType::String;
  }
  return k;
}

// A numeric value: the double whose shortest form it is, else (more than 15 digits that are no
// double's shortest form, a whole number beyond 64 bits) the text of the number with its decimal
// comma, as the embedded engine hands over the numbers it keeps by their digits.
Variant numericOf(const char* p, int n) {
  {
    // the usual form, a sign, digits and a point: up to 15 digits are a whole number that a double
    // holds exactly, and its quotient by a power of ten that a double holds exactly is the double
    // nearest the number (the one strtod reads)
    int at = p[0] == '-' ? 1 : 0, significant = 0, scale = -1;
    int64_t m = 0;
    bool plain = at < n;
    for (; plain && at < n; ++at) {
      const char c = p[at];
      if (c >= '0' && c <= '9') {
        m = m * 10 + (c - '0');
        if (m) ++significant;
        if (scale >= 0) ++scale;
        plain = significant <= 15;
      } else {
        plain = c == '.' && scale < 0;
        scale = 0;
      }
    }
    if (plain && scale <= 22) {
      static constexpr double kTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
      const double d = static_cast<double>(m) / kTens[scale < 0 ? 0 : scale];
      return Variant(p[0] == '-' ? -d : d);
    }
  }
  int digits = 0;
  bool leading = true;
  for (int i = 0; i < n; ++i)
    if (p[i] >= '0' && p[i] <= '9') {
      if (leading && p[i] == '0') continue;
      leading = false;
      ++digits;
    }
  const double d = std::strtod(p, nullptr);
  // a whole number beyond 64 bits goes by its digits whatever their count (1E20 too)
  bool whole = true, fraction = false;
  for (int i = 0; i < n; ++i) {
    fraction = fraction || p[i] == '.';
    whole = whole && !(fraction && p[i] >= '1' && p[i] <= '9');
  }
  if (digits <= 15 && !(whole && std::fabs(d) >= 9.2e18)) return Variant(d);
  try {
    const adapter::Decimal exact{std::string(p, static_cast<size_t>(n))};
    int64_t integer;
    if (adapter::DecimalToInt64(exact, integer)) return Variant(integer);
    if (!whole && std::isfinite(d) && adapter::DecimalOf(d) == exact) return Variant(d);
    return Variant(adapter::StoredNumberText(adapter::StoredDigitsText(exact)));
  } catch (const std::exception&) {
    return Variant(d);
  }
}

// The settings every connection of the engine works under, whatever the database's or the role's
// defaults are: what the engine's quoting, translation and reading of values rely on (a literal's
// backslash is a plain character, dates and intervals in the forms parsed here, a double in its
// shortest exact form, numbers formatted with '.' and ','; the session's characters are put in by the
// engine), no compiling of a statement to machine code (jit: the server compiles a statement whose
// estimated cost passes jit_above_cost anew at each run, and a list of 10,000 rows with its value
// functions costs that much: its compiling took more than it saved, 0.2-0.6 s a search), then the
// session's defaults: the search path of its schema, the lock timeout, the user (KOLVA until the host
// names its user; UID 1, as on the embedded database) and the formats.
// kolva.sessao: the id under which the session's rows of the temporary key list are its own (random,
// never reused). A new connection gets them in its start-up message (StartupOptions), one made anew
// by statement (PgEngine::reconnect).
std::vector<std::pair<std::string, std::string>> ConnectionSettings(const std::string& schema, int lockTimeoutMs) {
  return {{"standard_conforming_strings", "on"},
          {"backslash_quote", "safe_encoding"},
          {"DateStyle", "ISO, DMY"},
          {"IntervalStyle", "postgres"},
          {"extra_float_digits", "1"},
          {"bytea_output", "hex"},
          {"lc_numeric", "C"},
          {"lc_monetary", "C"},
          {"lc_time", "C"},
          {"transform_null_equals", "off"},
          {"jit", "off"},
          {"array_nulls", "on"},
          {"default_transaction_isolation", "read committed"},
          {"default_transaction_read_only", "off"},
          {"search_path", schema + ", kolva_ora, oracle, pg_catalog, public"},
          {"lock_timeout", std::to_string(lockTimeoutMs)},
          {"kolva.username", "KOLVA"},
          {"kolva.uid", "1"},
          {"kolva.nls_numeric", ",."},
          {"kolva.nls_date_format", "DD/MM/YYYY"},
          {"orafce.nls_date_format", "DD/MM/YYYY"},
          {"kolva.sessao", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()}};
}

Variant valueOf(const PGresult* r, int row, int c, const ColumnKind& k, Texts& texts) {
  if (PQgetisnull(r, row, c)) return Variant();
  const char* p = PQgetvalue(r, row, c);
  int n = PQgetlength(r, row, c);
  switch (k.oid) {
    case kBool:
      return Variant(static_cast<int64_t>(p[0] == 't' ? 1 : 0));
    case kInt2:
    case kInt4:
      // Oracle's NUMBER without a precision: a float value, as the embedded engine hands it over
      return Variant(static_cast<double>(std::strtoll(p, nullptr, 10)));
    case kInt8:
    case kOid:
      return Variant(static_cast<int64_t>(std::strtoll(p, nullptr, 10)));
    case kFloat4:
    case kFloat8:
      return Variant(std::strtod(p, nullptr));
    case kNumeric: {
      if (k.wholeNumber) {
        int64_t v = 0;
        auto res = std::from_chars(p, p + n, v);
        if (res.ec == std::errc() && res.ptr == p + n) return Variant(v);
      }
      return numericOf(p, n);
    }
    case kDate:
    case kTimestamp:
    case kTimestampTz:
      return Variant::fromDateTime(parseTimestamp(p, n));
    case kBytea: {
      size_t len = 0;
      unsigned char* b = PQunescapeBytea(reinterpret_cast<const unsigned char*>(p), &len);
      QByteArray out(reinterpret_cast<const char*>(b), static_cast<qsizetype>(len));
      PQfreemem(b);
      return Variant(out);
    }
    default:
      if (n == 0) return Variant();  // the empty text is NULL
      return Variant(texts.make(p, n));
  }
}

struct Result {
  PGresult* r = nullptr;
  Result() = default;
  explicit Result(PGresult* p) : r(p) {}
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;
  Result(Result&& o) noexcept : r(o.r) { o.r = nullptr; }
  ~Result() {
    if (r) PQclear(r);
  }
  bool ok() const {
    auto s = PQresultStatus(r);
    return r && (s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK);
  }
};

// What runs around a statement in its round trip (one pipeline of the protocol): the transaction
// of its own (begin/commit), the savepoint that takes it back alone when it fails inside an open
// transaction, and the server's counts of the transaction's writes before and after it (count,
// for a statement whose server code may write rows of its own).
// The two scans of the server's counts around a counted statement: of the tables its server code may
// write, or of every table when that cannot be told from the code (PgEngine::writeScan).
struct WriteScan {
  std::string before, after;
  bool whole = false;
  bool none = false;   // the code writes no table at all: nothing to count
};
struct Around {
  bool begin = false, savepoint = false, count = false, commit = false;
  std::shared_ptr<const WriteScan> scan;   // with count
};

class PgEngine final : public Engine, public adapter::StatementRunner {
 public:
  PgEngine(PGconn* conn, const QString& uri) : conn_(conn), uri_(uri) {
    // every answer of the server to this connection is counted (ServerRequests)
    PQregisterEventProc(conn_, &PgEngine::countAnswers, "kolva-answers", &answers_);
    lockTimeoutMs_ = adapter::InstallationLockTimeoutMs();
    // (the settings came with the connection: StartupOptions)
    prepareDatabase();
    names_.columns = [this](const std::string& schema, const std::string& table) { return tableColumns(schema, table); };
    names_.queryColumns = [this](const std::string& sql) { return queryColumns(sql); };
    names_.functionParams = [this](const std::string& fn) { return functionParams(fn); };
    names_.isSchema = [this](const std::string& schema) { return isSchema(schema); };
  }
  ~PgEngine() override {
    PQfinish(conn_);
    spareText_.release();
  }

  ResultSet execute(const QString& sql, const std::vector<BoundParam>& params) override {
    ensureConnected();
    ResultSet rs = adapter::IsAnonymousBlock(sql) ? runBlock(sql, params) : run(sql, params);
    keepSessionWhenSettled();
    return rs;
  }
  // A query opened again: the room of its rows goes to the values of the new result.
  void executeInto(const QString& sql, const std::vector<BoundParam>& params, ResultSet& into) override {
    into.rows.clear();
    SpareValues::GiveBack(into.rows.block());
    into = execute(sql, params);
  }
  ResultSet runStatement(const QString& sql, const std::vector<BoundParam>& binds) override {
    ensureConnected();
    return run(sql, binds);
  }

  ResultSet callProcedure(const QString& name, const std::vector<BoundParam>& params) override {
    ensureConnected();
    std::vector<Variant> args;
    for (const auto& p : params) args.push_back(p.value);
    std::vector<BoundParam::Dir> dirs;
    for (const auto& p : params) dirs.push_back(p.dir);
    call(name, args, dirs);
    keepSessionWhenSettled();
    ResultSet rs;
    for (size_t k = 0; k < params.size(); ++k)
      if (params[k].dir != BoundParam::Dir::In) rs.outParams.push_back({params[k].name, args[k], params[k].dir});
    return rs;
  }
  void callProcedure(const QString& name, std::vector<Variant>& args) override {
    ensureConnected();
    std::vector<BoundParam::Dir> dirs;
    for (const auto& p : procedureParams(name)) dirs.push_back(p.dir);
    dirs.resize(args.size(), BoundParam::Dir::In);
    call(name, args, dirs);
    keepSessionWhenSettled();
  }
  // PostgreSQL's own SQL, as it stands (several statements: one transaction, or one step of the
  // open one).
  void runNative(const std::string& sql) {
    ensureConnected();
    forgetTables();
    atomic([&] {
      command(sql);
      return ResultSet{};
    });
  }

  // A query of PostgreSQL's own SQL, as it stands.
  ResultSet queryNative(const std::string& sql) {
    ensureConnected();
    return atomic([&] { return exec(sql, {}, 0); });
  }

  bool isProcedure(const QString& name) override {
    ensureConnected();
    return !serverName(name).empty();
  }
  // The parameters of a procedure from the server's catalog: names, directions and the values of
  // their defaults (the default expressions evaluated once, as the call would evaluate them).
  std::vector<server::ProcParam> procedureParams(const QString& name) override {
    std::string pgName = serverName(name);
    if (pgName.empty()) return {};
    auto known = procParams_.find(pgName);
    if (known != procParams_.end()) return known->second;
    std::vector<server::ProcParam> out;
    // the catalog's row came with the name when serverName found it on this connection
    ProcRow row;
    if (auto read = procRows_.find(pgName); read != procRows_.end()) {
      row = std::move(read->second);
      procRows_.erase(read);
    } else {
      Result r(PQexecParams(conn_, ("SELECT " + std::string(kProcRow) + " FROM pg_proc p WHERE p.oid = $1::regproc").c_str(), 1, nullptr,
                            paramsOf({pgName}).data(), nullptr, nullptr, 0));
      if (!r.ok() || PQntuples(r.r) == 0) return out;
      row = procRowOf(r.r, 0, 0);
    }
    // (a procedure without parameters has none: an empty list)
    QStringList modes = QString::fromStdString(row.modes).remove('{').remove('}').split(',', Qt::SkipEmptyParts);
    QStringList names = QString::fromStdString(row.names).remove('{').remove('}').split(',');
    const int defaults = row.defaults;
    const std::string& expressions = row.expressions;
    for (int k = 0; k < modes.size(); ++k) {
      server::ProcParam p;
      p.name = k < names.size() ? names[k].toUpper() : QString();
      p.dir = modes[k] == "o" ? BoundParam::Dir::Out : modes[k] == "b" ? BoundParam::Dir::InOut : BoundParam::Dir::In;
      out.push_back(p);
    }
    if (defaults > 0 && !expressions.empty()) {
      // the defaults belong to the last input parameters, in their order; an IN OUT parameter has none
      // in Oracle (the server's INOUT ... DEFAULT NULL stands for an OUT parameter after a defaulted
      // one, which the server would not take): a call still gives it
      ResultSet values = atomic([&] { return exec("SELECT " + expressions, {}, 0); });
      int left = defaults;
      for (size_t k = out.size(); k-- > 0 && left > 0;) {
        if (out[k].dir == BoundParam::Dir::Out) continue;
        --left;
        if (out[k].dir == BoundParam::Dir::InOut) continue;
        if (!values.rows.empty() && static_cast<size_t>(left) < values.rows[0].size()) out[k].defaultValue = values.rows[0][left];
      }
    }
    procParams_[pgName] = out;
    return out;
  }

  // The input parameters of each function of a server name (translation's PgNames::functionParams).
  std::vector<std::vector<PgParam>> functionParams(const std::string& fn) {
    auto known = functionParams_.find(fn);
    if (known != functionParams_.end()) return known->second;
    const size_t dot = fn.rfind('.');
    if (dot == std::string::npos) return functionParams_[fn] = {};
    const std::string schema = fn.substr(0, dot);
    // The functions of the database's own schemas (its packages) are read together at the first use
    // of one of them, with the rest of the catalog that the engine reads (readCatalog); a name the
    // read did not have (made since by another connection) is asked alone. The compatibility and
    // system schemas are asked by name.
    const bool own = schema != "pg_catalog" && schema != "information_schema" && schema != "kolva_ora" && schema != "oracle" &&
                     schema != "public";
    if (own && !codeRead_) {
      readCatalog();
      if (functionsRead_) {
        known = functionParams_.find(fn);
        return known != functionParams_.end() ? known->second : functionParams_[fn] = {};
      }
    }
    if (!isSchema(schema)) return functionParams_[fn] = {};
    const bool whole = !functionsRead_ && own;
    std::string sql =
        "SELECT p.proname, coalesce(p.proargmodes::text[], array_fill('i'::text, array[p.pronargs])), "
        "coalesce(p.proargnames, array_fill(''::text, array[p.pronargs])), p.pronargdefaults, n.nspname "
        "FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace WHERE p.prokind IN ('f', 'a', 'w') ";
    sql += whole ? "AND n.nspname NOT IN ('pg_catalog', 'information_schema', 'kolva_ora', 'oracle', 'public') "
                   "AND n.nspname NOT LIKE 'pg\\_%' ORDER BY n.nspname, p.proname, p.oid"
                 : "AND n.nspname = $1 AND p.proname = $2 ORDER BY p.oid";
    const std::string name = fn.substr(dot + 1);
    Result r(PQexecParams(conn_, sql.c_str(), whole ? 0 : 2, nullptr, whole ? nullptr : paramsOf({schema, name}).data(), nullptr, nullptr, 0));
    if (!r.ok()) return functionParams_[fn] = {};
    std::unordered_map<std::string, std::vector<std::vector<PgParam>>> read;
    for (int row = 0; row < PQntuples(r.r); ++row)
      read[std::string(PQgetvalue(r.r, row, 4)) + "." + PQgetvalue(r.r, row, 0)].push_back(
          inputParams(PQgetvalue(r.r, row, 1), PQgetvalue(r.r, row, 2), std::atoi(PQgetvalue(r.r, row, 3))));
    if (whole) functionsRead_ = true;
    functionParams_[fn] = {};
    for (auto& [of, overloads] : read)
      if (of == fn || !functionParams_.count(of)) functionParams_[of] = std::move(overloads);   // (one asked before keeps its reading)
    return functionParams_[fn];
  }

  // A function's input parameters from the catalog's modes, names ("{...}") and number of defaults.
  static std::vector<PgParam> inputParams(const std::string& modesText, const std::string& namesText, int defaults) {
    QStringList modes = QString::fromStdString(modesText).remove('{').remove('}').split(',');
    QStringList names = QString::fromStdString(namesText).remove('{').remove('}').split(',');
    std::vector<PgParam> params;
    for (int k = 0; k < modes.size(); ++k)
      if (modes[k] == "i" || modes[k] == "b" || modes[k] == "v")
        params.push_back({k < names.size() ? upper(names[k].toStdString()) : std::string(), false, modes[k] == "v"});
    for (int d = defaults, k = static_cast<int>(params.size()); d > 0 && k > 0; --d) params[static_cast<size_t>(--k)].hasDefault = true;
    return params;
  }

  // Whether a function of the database ("schema.name") may write rows: one of its forms is volatile,
  // or the database has no such function (what it is, the server will tell). The database's
  // functions that are not volatile are read once, again after this connection's DDL.
  bool mayWrite(const std::string& fn) {
    if (!calmRead_ && !codeRead_) readCatalog();
    if (!calmRead_) {
      calm_.clear();
      Result r(PQexec(conn_,
                      "SELECT n.nspname || '.' || p.proname FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace "
                      "WHERE n.nspname NOT IN ('pg_catalog', 'information_schema', 'kolva_ora', 'oracle') "
                      "GROUP BY n.nspname, p.proname HAVING bool_and(p.provolatile <> 'v')"));
      for (int row = 0; r.ok() && row < PQntuples(r.r); ++row) calm_.insert(PQgetvalue(r.r, row, 0));
      calmRead_ = r.ok();
    }
    return calm_.count(fn) == 0;
  }

  // Whether the database has a schema of that (server) name; the schemas read once, again after
  // this connection's DDL.
  bool isSchema(const std::string& schema) {
    if (!schemasRead_) {
      schemas_.clear();
      Result r(PQexec(conn_, "SELECT nspname FROM pg_catalog.pg_namespace"));
      for (int row = 0; r.ok() && row < PQntuples(r.r); ++row) schemas_.insert(PQgetvalue(r.r, row, 0));
      schemasRead_ = r.ok();
    }
    return schemas_.count(schema) > 0;
  }

  void startTransaction() override {
    // a transaction lost with the connection ends here: nothing of it can go on
    if (gone() && !held_) {
      callerTx_ = deadTx_ = false;
      heldTx_ = false;
    }
    ensureConnected();
    if (inTransaction()) throw rtl::EDatabaseError(QStringLiteral("A transaction is already active"), 0);
    if (held_) {
      command("SAVEPOINT kolva_held");
      heldTx_ = true;
      return;
    }
    // the BEGIN goes to the server with the transaction's first statement
    beginPending_ = true;
    callerTx_ = blocks_.empty();
  }
  void commit() override {
    if (gone() && blocks_.empty()) {
      // the transaction went with the connection: nothing of it was written
      const bool was = held_ ? heldTx_ : (callerTx_ || deadTx_);
      if (held_) {
        heldTx_ = false;
      } else {
        callerTx_ = deadTx_ = false;
      }
      if (was) lost();
    }
    // as on the embedded database: a commit the caller asks for with nothing open is an error
    if (!inTransaction() && blocks_.empty())
      throw rtl::EDatabaseError(QStringLiteral("No transaction is active: there is nothing to commit"), 0);
    if (held_) {
      // inside a held transaction a commit keeps the caller's steps, for the held one to commit (a
      // block's own COMMIT keeps its place in it: nothing to do)
      if (heldTx_ && blocks_.empty()) {
        command("RELEASE SAVEPOINT kolva_held");
        heldTx_ = false;
      }
      return;
    }
    if (open()) {
      callerTx_ = false;
      // a transaction whose BEGIN was never sent wrote nothing: there is nothing to send
      if (!std::exchange(beginPending_, false)) finishCommit();
    }
    restartBlock();
  }
  void rollback() override {
    if (gone() && blocks_.empty()) {
      // what was pending went with the connection
      if (held_)
        heldTx_ = false;
      else
        callerTx_ = deadTx_ = false;
      return;
    }
    callerTx_ = false;
    if (held_) {
      // a block's own ROLLBACK takes back what the block did so far, and the block goes on
      if (!blocks_.empty()) {
        if (open()) command("ROLLBACK TO SAVEPOINT kolva_block");
        return;
      }
      if (heldTx_) {
        command("ROLLBACK TO SAVEPOINT kolva_held");
        command("RELEASE SAVEPOINT kolva_held");
        heldTx_ = false;
      }
      return;
    }
    if (open() && !std::exchange(beginPending_, false)) command("ROLLBACK");
    restartBlock();
  }
  // (a transaction lost with the connection is one until the caller ends it)
  bool inTransaction() const override { return held_ ? heldTx_ : (open() || (gone() && (callerTx_ || deadTx_))); }
  sqlite3* handle() const override { return nullptr; }
  uint64_t ownWriteCount() const { return ownWrites_; }
  uint64_t ownLastWrite(const std::string& table) const {
    auto it = ownLast_.find(bareTable(table));
    return it == ownLast_.end() ? 0 : it->second;
  }

  // A held transaction (platform/db/held.h): one transaction of the server until endHeld, the
  // caller's transactions inside it a savepoint of it.
  void hold() {
    ensureConnected();
    if (held_ || open()) throw rtl::EDatabaseError(QStringLiteral("A transaction is already active"), 0);
    command("BEGIN");
    held_ = true;
    heldTx_ = false;
  }
  void endHeld(bool keep) {
    if (!held_) return;
    held_ = false;
    heldTx_ = false;
    if (gone()) {
      // the held transaction went with the connection: nothing of it was written
      deadTx_ = false;
      if (keep) lost();
      return;
    }
    if (!open()) return;
    if (!keep) {
      command("ROLLBACK");
      return;
    }
    Result r(PQexec(conn_, "COMMIT"));
    if (!r.ok()) {
      if (open()) Result back(PQexec(conn_, "ROLLBACK"));
      raiseServer(r.r, conn_, 0, lockTimeoutMs_);
    }
  }
  bool held() const { return held_ && open(); }
  uint64_t answers() const { return answers_; }

 private:
  PGconn* conn_;
  uint64_t answers_ = 0;  // the answers the server sent this connection: its round trips
  // (a pipeline's steps are answered together: its round trip is counted by the answer to its sync)
  static int countAnswers(PGEventId id, void* info, void* counter) {
    if (id != PGEVT_RESULTCREATE) return 1;
    const auto* made = static_cast<const PGEventResultCreate*>(info);
    if (PQpipelineStatus(made->conn) == PQ_PIPELINE_OFF || PQresultStatus(made->result) == PGRES_PIPELINE_SYNC)
      ++*static_cast<uint64_t*>(counter);
    return 1;
  }
  int lockTimeoutMs_ = 5000;
  PgNames names_;
  // A translated statement, and whether it runs server code that may write rows of its own (a
  // package's function, a table with triggers: what it writes is read from the server's counts).
  struct Prepared : PgStatement {
    bool callsPackages = false;
    // INSERT ... VALUES naming a sequence's NEXTVAL more than once: the value is taken before the
    // statement runs and written in its place
    std::vector<std::string> rowSequences;
    bool setsSession = false;   // it sets a setting of the session (set_config)
  };
  std::unordered_map<QString, std::shared_ptr<const Prepared>> cache_;
  std::unordered_map<std::string, bool> triggered_;  // a table written -> whether it has triggers of its own
  struct OriginTable {
    QString name;                  // "SCHEMA.TABLE", upper-case
    std::vector<QString> columns;  // by column number
    // A view's columns, followed to the table column each one shows (none for an expression).
    bool view = false;
    std::vector<ColumnOrigin> shows;
  };
  std::unordered_map<Oid, OriginTable> originTables_;  // the tables result columns came from
  ColumnOrigins lastOrigins_;   // of the last statement's result (db/origins.h)
  // The rows this connection wrote (own_writes.h): the count, and the count at the last
  // write into each table (by its name without the schema).
  uint64_t ownWrites_ = 0;
  std::unordered_map<std::string, uint64_t> ownLast_;
  // and at the last change of each column ("TABLE.COLUMN")
  std::unordered_map<std::string, uint64_t> ownColumns_;
  std::unordered_map<std::string, std::string> procNames_;  // Oracle name -> server name ("" when none)
  std::unordered_map<std::string, std::vector<server::ProcParam>> procParams_;  // server name -> its parameters
  // A procedure's parameters as the catalog gives them: modes, names, how many defaults, their expressions.
  struct ProcRow {
    std::string modes, names;
    int defaults = 0;
    std::string expressions;
  };
  static constexpr const char* kProcRow =
      "coalesce(p.proargmodes::text[], array_fill('i'::text, array[p.pronargs])), "
      "coalesce(p.proargnames, array_fill(''::text, array[p.pronargs])), p.pronargdefaults, "
      "coalesce(pg_get_expr(p.proargdefaults, 0), '')";
  static ProcRow procRowOf(const PGresult* r, int row, int from) {
    return {PQgetvalue(r, row, from), PQgetvalue(r, row, from + 1), std::atoi(PQgetvalue(r, row, from + 2)), PQgetvalue(r, row, from + 3)};
  }
  Texts::Spare spareText_;   // the last result's block of texts (Texts), with one reference of the engine's own
  std::unordered_map<std::string, ProcRow> procRows_;  // read with the name, not yet taken by procedureParams
  std::unordered_map<std::string, std::vector<std::vector<PgParam>>> functionParams_;  // server name -> overloads
  bool functionsRead_ = false;   // the functions of the database's own schemas were read together
  std::unordered_set<std::string> schemas_;  // the database's schemas, when schemasRead_
  bool schemasRead_ = false;
  std::unordered_set<std::string> calm_;  // the database's functions that write nothing, when calmRead_
  struct CatalogForm;
  std::unordered_map<std::string, std::vector<CatalogForm>> ownForms_;  // "schema.name" -> its forms, of the catalog read
  bool calmRead_ = false;
  std::unique_ptr<ServerCode> code_;  // what the database's code may write, when codeRead_ (none: not known)
  bool codeRead_ = false;
  std::unordered_map<std::string, std::shared_ptr<const WriteScan>> scans_;  // statement -> its scans
  std::unordered_map<std::string, std::vector<PgColumn>> columns_;      // "SCHEMA.TABLE" -> its columns
  std::unordered_map<std::string, std::vector<unsigned>> paramTypes_;  // statement and bind types -> the server's
  std::unordered_map<std::string, std::string> preparedNames_;  // statement and bind types -> the name it is kept under
  std::unordered_set<std::string> prepared_;   // the names the server holds prepared
  uint64_t preparedSerial_ = 0;
  bool pipelined_ = false;   // a round trip of several steps is under way
  // A transaction begun for the caller or a block whose BEGIN the server has not been sent yet: it
  // travels with the transaction's first statement, in the same round trip. Until then the server
  // holds nothing of it (open() is true, serverOpen() false).
  bool beginPending_ = false;
  char nlsDecimal_ = ',';
  // The open blocks: whether each began its own transaction (else it runs in a savepoint); a COMMIT
  // or ROLLBACK inside a block ends the transaction, and the block goes on in a new one of its own.
  std::vector<bool> blocks_;
  // The savepoints that open blocks set, with the number of blocks open then, innermost last.
  std::vector<std::pair<std::string, size_t>> blockSavepoints_;
  bool held_ = false;     // a held transaction is open
  bool heldTx_ = false;   // the caller's transaction inside it (a savepoint) is open
  bool callerTx_ = false; // the caller's own transaction (startTransaction) is open
  bool deadTx_ = false;   // the caller's (or the held) transaction was lost with the connection
  QString uri_;           // where to connect again
  std::vector<std::pair<std::string, std::string>> session_;  // the session's settings, to apply again
  bool sessionChanged_ = false;  // a statement may have changed them since they were kept
  std::string sessionQuery_;     // the query that reads them (made once)
  std::vector<std::string> ownNames_;  // the settings this connection's statements set

  // Whether the connection is in a transaction of the server (the caller's, a held one, a block's);
  // never on a connection that is gone.
  bool open() const { return serverOpen() || (beginPending_ && !gone()); }
  // Whether the server itself has the transaction begun (its BEGIN sent).
  bool serverOpen() const {
    const auto s = PQtransactionStatus(conn_);
    return s == PQTRANS_INTRANS || s == PQTRANS_INERROR || s == PQTRANS_ACTIVE;
  }
  bool gone() const { return PQstatus(conn_) == CONNECTION_BAD; }

  // The session's own settings (company, user, rights, language, number and date formats: kolva.*
  // and orafce.*), kept to be applied again on a new connection. Taken after each statement that
  // may have changed them once no transaction is open (a transaction taken back takes its settings
  // back too). The server lists no setting of its extensions' names, so their names are the
  // engine's own and those the database's server code reads or sets (found once per connection).
  // commit: a COMMIT of the transaction the server has begun, sent first in the same round trip
  // (its refusal is raised, and nothing is kept then).
  void keepSession(bool commit = false) {
    std::string query = sessionQuery_;
    const bool find = query.empty();
    if (find) {
      // the names, with those of the database's server code, in the same query
      std::vector<std::string> names{"kolva.username", "kolva.uid", "kolva.nls_numeric", "kolva.nls_date_format",
                                     "kolva.nls_date_language", "orafce.nls_date_format", "kolva.sessao"};
      for (const auto& own : ownNames_)
        if (std::find(names.begin(), names.end(), own) == names.end()) names.push_back(own);
      query = settingsOf(names) + " UNION SELECT DISTINCT (pg_catalog.regexp_matches(p.prosrc, '((?:kolva|orafce)\\.[a-z_]+)', 'g'))[1] "
               "FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace "
               "WHERE n.nspname LIKE 'kolva%' AND p.prosrc LIKE '%setting(%') s(n)";
    }
    std::vector<Result> answers = simple(commit ? "COMMIT; " + query : query);
    if (commit && (answers.empty() || !answers[0].ok())) commitRefused(answers.empty() ? nullptr : answers[0].r);
    if (answers.size() != (commit ? 2u : 1u) || !answers.back().ok()) return;
    const PGresult* r = answers.back().r;
    if (find) {
      std::vector<std::string> found;
      for (int row = 0; row < PQntuples(r); ++row) found.emplace_back(PQgetvalue(r, row, 0));
      sessionQuery_ = settingsOf(found) + ") s(n)";
    }
    session_.clear();
    for (int row = 0; row < PQntuples(r); ++row)
      if (!PQgetisnull(r, row, 1)) session_.emplace_back(PQgetvalue(r, row, 0), PQgetvalue(r, row, 1));
    sessionChanged_ = false;
  }
  // The start of the query of the values of these settings (the list of names still open).
  static std::string settingsOf(const std::vector<std::string>& names) {
    std::string query = "SELECT n, pg_catalog.current_setting(n, true) FROM (VALUES ";
    for (size_t k = 0; k < names.size(); ++k) query += (k ? ", ('" : "('") + names[k] + "')";
    return query;
  }
  // PostgreSQL's SQL of several statements (no binds) in one round trip: each statement's answer, in
  // order, up to the first that failed.
  std::vector<Result> simple(const std::string& sql) {
    std::vector<Result> out;
    const uint64_t trips = answers_;
    if (PQsendQuery(conn_, sql.c_str()))
      while (PGresult* r = PQgetResult(conn_)) out.emplace_back(r);
    oneTrip(trips);
    return out;
  }
  // A query string of several statements is one round trip, though the server answers each.
  void oneTrip(uint64_t before) {
    if (answers_ > before + 1) answers_ = before + 1;
  }

  // A statement that sets a setting (set_config): the setting is one of the session's from now on.
  void noteSessionSetting(const QString& sql, const std::vector<BoundParam>& params) {
    sessionChanged_ = true;
    static const QRegularExpression call(QStringLiteral("SET_CONFIG\\s*\\(\\s*(?:'([^']+)'|:(\\w+))"),
                                         QRegularExpression::CaseInsensitiveOption);
    for (auto m = call.globalMatch(sql); m.hasNext();) {
      const auto found = m.next();
      std::string name = found.captured(1).toStdString();
      if (name.empty())
        if (const BoundParam* p = bound(params, found.captured(2).toStdString())) name = p->value.toString().toStdString();
      if (name.empty() || name.find('\'') != std::string::npos || !std::count(name.begin(), name.end(), '.')) continue;
      if (std::find(ownNames_.begin(), ownNames_.end(), name) != ownNames_.end()) continue;
      ownNames_.push_back(name);
      sessionQuery_.clear();
    }
  }
  void keepSessionWhenSettled() {
    if (sessionChanged_ && !open() && !gone()) keepSession();
  }

  // The connection was lost: what was pending on it is gone with it. The caller's transaction (or a
  // held one) stays dead until the caller ends it, so that nothing it does after the loss is
  // written outside it.
  [[noreturn]] void lost() {
    if (callerTx_ || held_) deadTx_ = true;
    callerTx_ = false;
    heldTx_ = heldTx_ && held_;
    raise(3113, kLostConnection);
  }

  // At the start of every action: a lost connection is made again, with the session's settings,
  // unless a dead transaction or an open block still waits for its end.
  void ensureConnected() {
    if (!gone()) return;
    if (callerTx_ || held_) deadTx_ = true;
    callerTx_ = false;
    if (deadTx_ || !blocks_.empty()) lost();
    reconnect();
  }

  void reconnect() {
    beginPending_ = false;   // (a transaction that had sent nothing ended with the loss, as any other)
    PQreset(conn_);
    if (PQstatus(conn_) != CONNECTION_OK) ConnectFailure(uri_, PQerrorMessage(conn_));
    PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
    // the connection's settings, then what the lost session kept, in one statement
    std::string schema;
    for (char c : names_.user) schema.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    auto settings = ConnectionSettings(quotedName(schema), lockTimeoutMs_);
    settings.insert(settings.end(), session_.begin(), session_.end());
    {
      std::string sql = "SELECT 1";
      std::vector<const char*> values;
      for (size_t k = 0; k < settings.size(); ++k) {
        sql += ", pg_catalog.set_config($" + std::to_string(2 * k + 1) + ", $" + std::to_string(2 * k + 2) + ", false)";
        values.push_back(settings[k].first.c_str());
        values.push_back(settings[k].second.c_str());
      }
      Result r(PQexecParams(conn_, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr, 0));
      if (!r.ok()) raiseServer(r.r, conn_, 0, lockTimeoutMs_);
    }
    // what the lost session kept on the server (a describe, a prepared statement) is gone with it
    paramTypes_.clear();
    preparedNames_.clear();
    prepared_.clear();
  }

  static std::string quotedName(const std::string& name) {
    std::string o = "\"";
    for (char c : name) {
      if (c == '"') o.push_back('"');
      o.push_back(c);
    }
    return o + "\"";
  }

  static std::vector<const char*> paramsOf(const std::vector<std::string>& v) {
    std::vector<const char*> p;
    for (const auto& s : v) p.push_back(s.c_str());
    return p;
  }

  void command(const std::string& sql) {
    Result r(send(sql));
    if (!r.ok()) raiseServer(r.r, conn_, 0, lockTimeoutMs_);
  }
  // PostgreSQL's SQL of the transaction (no binds), after a BEGIN still pending, in one round trip
  // (the answer is the last statement's, or the failure's).
  PGresult* send(const std::string& sql) {
    if (!std::exchange(beginPending_, false)) return PQexec(conn_, sql.c_str());
    const uint64_t trips = answers_;
    PGresult* r = PQexec(conn_, ("BEGIN; " + sql).c_str());
    oneTrip(trips);
    return r;
  }

  // COMMIT of the transaction the server has begun.
  // When the transaction may have changed the session's settings, they are read in the same round
  // trip, after the COMMIT.
  void finishCommit() {
    if (sessionChanged_ && blocks_.empty()) {
      keepSession(true);
      return;
    }
    Result r(PQexec(conn_, "COMMIT"));
    if (!r.ok()) commitRefused(r.r);
  }
  [[noreturn]] void commitRefused(const PGresult* r) {
    if (gone())
      raise(3113, "A conexão com o servidor de banco de dados foi perdida durante a confirmação da gravação: confira se os "
                  "dados foram gravados antes de repetir a operação (a conexão é refeita na próxima ação).");
    raiseServer(r, conn_, 0, lockTimeoutMs_);
  }

  void restartBlock() {
    if (blocks_.empty()) return;
    beginPending_ = true;
    for (size_t k = 0; k < blocks_.size(); ++k) blocks_[k] = true;
  }

  // The version of the database's compatibility schema (0 when it has none). Inside a transaction
  // the function is only called when it exists: a failed statement would spoil the transaction.
  // Outside one (the connect step) it is called at once, and only when that fails are the schema and
  // the function looked for.
  // -1: the schema is there, but this login may not use it (the rights are those of the role the
  // desks are members of, which the connect step checks).
  int supportVersion() {
    if (PQtransactionStatus(conn_) == PQTRANS_IDLE) {
      Result v(PQexec(conn_, "SELECT kolva_ora.version()"));
      if (v.ok() && PQntuples(v.r) == 1) return std::atoi(PQgetvalue(v.r, 0, 0));
    }
    Result usable(PQexec(conn_, "SELECT pg_catalog.has_schema_privilege(oid, 'USAGE') FROM pg_catalog.pg_namespace WHERE nspname = 'kolva_ora'"));
    if (!usable.ok() || PQntuples(usable.r) != 1) return 0;
    if (std::strcmp(PQgetvalue(usable.r, 0, 0), "t") != 0) return -1;
    Result has(PQexec(conn_, "SELECT to_regproc('kolva_ora.version') IS NOT NULL"));
    if (!has.ok() || PQntuples(has.r) != 1 || std::strcmp(PQgetvalue(has.r, 0, 0), "t") != 0) return 0;
    Result v(PQexec(conn_, "SELECT kolva_ora.version()"));
    return v.ok() && PQntuples(v.r) == 1 ? std::atoi(PQgetvalue(v.r, 0, 0)) : 0;
  }

  // The compatibility schema, made (or brought up to date) once per database.
  void prepareDatabase() {
    const int version = supportVersion();
    if (version >= kSupportVersion || version < 0) return;
    requireBuilder();
    command("BEGIN");
    try {
      command("SET LOCAL search_path = \"$user\", public; SELECT pg_advisory_xact_lock(7243301)");
      if (supportVersion() < kSupportVersion) {
        Result ext(PQexec(conn_, "SELECT 1 FROM pg_extension WHERE extname = 'orafce'"));
        if (ext.ok() && PQntuples(ext.r) == 0) command("CREATE EXTENSION orafce");
        command(kSupportScript);
      }
      command("COMMIT");
    } catch (...) {
      PQexec(conn_, "ROLLBACK");
      throw;
    }
  }

  // Only a login that may create in the database prepares it: a desk's login on a database nobody
  // prepared yet is told which role must.
  void requireBuilder() {
    Result r(PQexec(conn_, "SELECT pg_catalog.has_database_privilege(pg_catalog.current_database(), 'CREATE'), current_user, "
                           "pg_catalog.current_database(), pg_catalog.pg_get_userbyid(d.datdba) FROM pg_catalog.pg_database d "
                           "WHERE d.datname = pg_catalog.current_database()"));
    if (!r.ok() || PQntuples(r.r) != 1 || std::strcmp(PQgetvalue(r.r, 0, 0), "t") == 0) return;
    raise(1031, std::string("O banco de dados \"") + PQgetvalue(r.r, 0, 2) + "\" ainda não foi preparado para o módulo (ou foi por "
                "uma versão anterior), e o usuário \"" + PQgetvalue(r.r, 0, 1) + "\" desta estação não tem o direito de prepará-lo. "
                "Inicie o programa uma vez com o papel dono do banco de dados, \"" + PQgetvalue(r.r, 0, 3) +
                "\"; depois as estações entram com os seus usuários.");
  }

  // What the statements of this connection know of the tables: forgotten after its own DDL.
  void forgetTables() {
    forgetPrepared();
    cache_.clear();
    triggered_.clear();
    columns_.clear();
    paramTypes_.clear();
    procNames_.clear();
    procParams_.clear();
    procRows_.clear();
    functionsRead_ = false;
    functionParams_.clear();
    schemasRead_ = false;
    calmRead_ = false;
    ownForms_.clear();
    code_.reset();
    codeRead_ = false;
    scans_.clear();
  }

  std::vector<PgColumn> tableColumns(const std::string& schema, const std::string& table) {
    const std::string key = schema + "." + table;
    auto it = columns_.find(key);
    if (it != columns_.end()) return it->second;
    std::vector<PgColumn> cols;
    // with whether the table has triggers of its own (hasTriggers), which a write into it asks next
    Result r(PQexecParams(conn_,
                          "SELECT upper(a.attname), t.typname, a.atttypmod, EXISTS (SELECT 1 FROM pg_catalog.pg_trigger g "
                          "WHERE g.tgrelid = c.oid AND NOT g.tgisinternal AND g.tgname <> 'kolva$changes') FROM pg_catalog.pg_attribute a "
                          "JOIN pg_catalog.pg_class c ON c.oid = a.attrelid JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                          "JOIN pg_catalog.pg_type t ON t.oid = a.atttypid WHERE n.nspname = lower($1) AND c.relname = lower($2) "
                          "AND c.relkind IN ('r', 'p', 'v') AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum",
                          2, nullptr, paramsOf({schema, table}).data(), nullptr, nullptr, 0));
    if (r.ok()) {
      // (the written table's name as a statement names it: SCHEMA.TABLE, in plain upper-case words)
      const std::string written = upper(schema) + "." + upper(table);
      if (PQntuples(r.r) > 0 && written.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_$#.") == std::string::npos &&
          std::count(written.begin(), written.end(), '.') == 1 && !triggered_.count(written)) {
        if (triggered_.size() > 2000) triggered_.clear();
        triggered_[written] = std::strcmp(PQgetvalue(r.r, 0, 3), "f") != 0;
      }
      for (int row = 0; row < PQntuples(r.r); ++row) {
        PgColumn c;
        c.name = PQgetvalue(r.r, row, 0);
        std::string type = PQgetvalue(r.r, row, 1);
        int mod = std::atoi(PQgetvalue(r.r, row, 2));
        if (type == "numeric" || type == "int2" || type == "int4" || type == "int8" || type == "float4" || type == "float8") {
          c.kind = PgColumn::Kind::Number;
        } else if (type == "timestamp" || type == "date") {
          c.kind = PgColumn::Kind::Date;
        } else if ((type == "varchar" || type == "bpchar") && mod > 4) {
          c.kind = PgColumn::Kind::Text;
          c.length = mod - 4;
        }
        cols.push_back(c);
      }
    }
    // an unqualified name that the session's schema lacks is PUBLIC's, as the server's search path
    // (and Oracle's public names) find it
    if (cols.empty() && schema == names_.user && upper(schema) != "PUBLIC") cols = tableColumns("PUBLIC", table);
    columns_[key] = cols;
    return cols;
  }

  // The names of the columns of a query, from the server's description of it. Inside a transaction
  // in a savepoint of its own, since a query the server refuses would spoil the transaction.
  std::vector<std::string> queryColumns(const std::string& sql) {
    const bool inside = serverOpen();
    if (inside) command("SAVEPOINT kolva_describe");
    Result p(PQprepare(conn_, "", sql.c_str(), 0, nullptr));
    Result d(p.ok() ? PQdescribePrepared(conn_, "") : nullptr);
    if (!p.ok() || !d.ok()) {
      if (inside) {
        Result back(PQexec(conn_, "ROLLBACK TO SAVEPOINT kolva_describe"));
        Result rel(PQexec(conn_, "RELEASE SAVEPOINT kolva_describe"));
      }
      raiseServer(p.ok() ? d.r : p.r, conn_, 0, lockTimeoutMs_);
    }
    if (inside) command("RELEASE SAVEPOINT kolva_describe");
    std::vector<std::string> out;
    for (int k = 0; k < PQnfields(d.r); ++k) out.emplace_back(PQfname(d.r, k));
    return out;
  }

  // A text bound where the server takes a number, as Oracle reads it under the session's decimal
  // character (as kolva_ora.to_num on the server).
  std::string numberText(const std::string& in) const {
    size_t b = in.find_first_not_of(" \t\r\n"), e = in.find_last_not_of(" \t\r\n");
    std::string t;
    bool digit = false;
    if (b != std::string::npos) {
      for (size_t k = b; k <= e; ++k) {
        char ch = in[k];
        if (ch == nlsDecimal_) t.push_back('.');
        else if (ch == '.') raise(1722, "invalid number");
        else t.push_back(ch);
        digit = digit || std::isdigit(static_cast<unsigned char>(ch));
      }
    }
    static const QRegularExpression number(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    if (!digit || !number.match(QString::fromStdString(t)).hasMatch()) raise(1722, "invalid number");
    return t;
  }

  const BoundParam* bound(const std::vector<BoundParam>& params, const std::string& name) {
    QString n = QString::fromStdString(name);
    for (const auto& p : params) {
      QString pn = p.name.startsWith(':') ? p.name.mid(1) : p.name;
      if (pn.compare(n, Qt::CaseInsensitive) == 0) return &p;
    }
    return nullptr;
  }

  // NEXTVAL of one sequence named again in a statement is one value for the row, as on Oracle. The
  // server evaluates a query's row in the order of its items, so the later namings read the value
  // with currval; the values of an INSERT ... VALUES it evaluates in the order of the table's
  // columns, so there the value is taken first (rowSequences).
  static void onceARow(Prepared& st) {
    std::string& sql = st.sql;
    std::string capitals = upper(sql);
    const size_t values = capitals.find(" VALUES"), select = capitals.find("SELECT");
    const bool valuesForm = st.dml == 'I' && values != std::string::npos && (select == std::string::npos || select > values);
    std::vector<std::string> seen;
    for (size_t at = sql.find("nextval('"); at != std::string::npos; at = sql.find("nextval('", at + 1)) {
      if (at > 0 && (std::isalnum(static_cast<unsigned char>(sql[at - 1])) || sql[at - 1] == '_' || sql[at - 1] == '.')) continue;
      const size_t end = sql.find("')", at);
      if (end == std::string::npos) break;
      std::string name = sql.substr(at + 9, end - at - 9);
      if (std::find(seen.begin(), seen.end(), name) == seen.end()) {
        seen.push_back(std::move(name));
        continue;
      }
      if (valuesForm) {
        if (std::find(st.rowSequences.begin(), st.rowSequences.end(), name) == st.rowSequences.end()) st.rowSequences.push_back(name);
      } else {
        sql.replace(at, 7, "currval");
      }
    }
  }

  // The statement with the NEXTVAL of each of its rowSequences taken now and written in its place.
  std::string withRowSequences(const Prepared& st) {
    std::string sql = st.sql;
    for (const std::string& name : st.rowSequences) {
      const std::string call = "nextval('" + name + "')";
      Result r(PQexec(conn_, ("SELECT " + call).c_str()));
      if (!r.ok()) raiseServer(r.r, conn_, 0, lockTimeoutMs_);
      const std::string value = PQgetvalue(r.r, 0, 0);
      for (size_t at = sql.find(call); at != std::string::npos; at = sql.find(call, at + value.size())) sql.replace(at, call.size(), value);
    }
    return sql;
  }

  std::shared_ptr<const Prepared> translation(const QString& sql) {
    auto it = cache_.find(sql);
    if (it != cache_.end()) return it->second;
    auto made = std::make_shared<Prepared>();
    static_cast<PgStatement&>(*made) = TranslateForPostgres(sql.toStdString(), names_);
    // a function of a package or of a schema of the database ("kolva_fin$pkg_x.member(") that may
    // write (a volatile one: the server lets no other kind write)
    static const QRegularExpression function(QStringLiteral("(?<![A-Za-z0-9_$\"])([a-z0-9_$]+)\\.([a-z0-9_]+)\\s*\\("));
    for (auto m = function.globalMatch(QString::fromStdString(made->sql)); m.hasNext() && !made->callsPackages;) {
      const auto found = m.next();
      const QString schema = found.captured(1);
      made->callsPackages = schema != QLatin1String("kolva_ora") && schema != QLatin1String("oracle") && schema != QLatin1String("pg_catalog") &&
                            mayWrite(found.captured(1).toStdString() + "." + found.captured(2).toStdString());
    }
    onceARow(*made);
    made->setsSession = upper(made->sql).find("SET_CONFIG") != std::string::npos;
    std::shared_ptr<const Prepared> st = std::move(made);
    if (st->kind != PgStatement::Kind::Nothing) {
      if (cache_.size() > 2000) cache_.clear();
      cache_[sql] = st;
    }
    return st;
  }

  // Whether the parameter at [from, to) of sql is an operand of * or /.
  static bool besideProduct(const std::string& sql, size_t from, size_t to) {
    size_t a = from;
    while (a > 0 && std::isspace(static_cast<unsigned char>(sql[a - 1]))) --a;
    if (a > 0 && (sql[a - 1] == '*' || sql[a - 1] == '/')) return true;
    size_t b = to;
    while (b < sql.size() && std::isspace(static_cast<unsigned char>(sql[b]))) ++b;
    return b < sql.size() && (sql[b] == '*' || sql[b] == '/');
  }

  // One statement with its binds; the result read whole.
  // The statement with each NULL value written in it as NULL (a date's where nullDates says so): the
  // server types a NULL by its place in the statement, which it cannot do for a parameter of no type
  // (as in "$1 IS NULL" or "TRUNC($1)").
  static std::string nullsWritten(const std::string& sql, const std::vector<const char*>& values, const std::vector<bool>& nullDates) {
    if (std::find(values.begin(), values.end(), nullptr) == values.end()) return sql;
    std::string out;
    out.reserve(sql.size() + 16);
    const size_t n = sql.size();
    for (size_t i = 0; i < n; ++i) {
      const char ch = sql[i];
      if (ch == '\'' || ch == '"') {
        // a literal or a quoted name, copied whole ('' and "" inside it included)
        size_t j = i + 1;
        while (j < n && !(sql[j] == ch && (j + 1 >= n || sql[j + 1] != ch))) j += sql[j] == ch ? 2 : 1;
        out.append(sql, i, j - i + 1);
        i = j;
        continue;
      }
      const bool afterName = i > 0 && (std::isalnum(static_cast<unsigned char>(sql[i - 1])) || sql[i - 1] == '_' || sql[i - 1] == '$');
      if (ch == '$' && !afterName && i + 1 < n && std::isdigit(static_cast<unsigned char>(sql[i + 1]))) {
        size_t j = i + 1;
        size_t number = 0;
        while (j < n && std::isdigit(static_cast<unsigned char>(sql[j]))) number = number * 10 + static_cast<size_t>(sql[j++] - '0');
        if (number >= 1 && number <= values.size() && !values[number - 1]) {
          if (number - 1 < nullDates.size() && nullDates[number - 1])
            out += "CAST(NULL AS timestamp)";
          else if (besideProduct(sql, i, j))
            out += "CAST(NULL AS numeric)";   // a factor or a divisor: a number's (two NULLs would be ambiguous)
          else
            out += "NULL";
          i = j - 1;
          continue;
        }
      }
      out += ch;
    }
    return out;
  }

  // nullDates: for each value, whether a NULL of it is a date's. keep: the statement is kept prepared
  // on the connection (parsed and planned by the server once).
  ResultSet exec(const std::string& sql, const std::vector<const Variant*>& values, char dml,
                 const std::vector<bool>& nullDates = {}, const Around& around = {}, bool keep = false) {
    const size_t n = values.size();
    std::vector<std::string> texts(n);
    std::vector<const char*> ptrs(n, nullptr);
    std::vector<unsigned> types(n, 0);
    std::vector<int> lengths(n, 0), formats(n, 0);
    for (size_t k = 0; k < n; ++k) {
      const Variant& v = *values[k];
      switch (v.type()) {
        case Variant::Type::Null:
          continue;
        case Variant::Type::Boolean:
          texts[k] = v.toBool() ? "1" : "0";
          types[k] = kInt4;
          break;
        case Variant::Type::Integer: {
          const int64_t i = v.toInt();
          texts[k] = std::to_string(i);
          types[k] = i >= INT32_MIN && i <= INT32_MAX ? kInt4 : kInt8;
          break;
        }
        case Variant::Type::Float: {
          char buf[64];
          auto res = std::to_chars(buf, buf + sizeof buf, v.toFloat());
          texts[k].assign(buf, res.ptr);
          types[k] = kNumeric;
          break;
        }
        case Variant::Type::DateTime: {
          int y, mo, d, h, mi, s, ms;
          rtl::DecodeDate(v.toDateTime(), y, mo, d);
          rtl::DecodeTime(v.toDateTime(), h, mi, s, ms);
          char buf[40];
          std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, mo, d, h, mi, s);
          texts[k] = buf;
          types[k] = kTimestamp;
          break;
        }
        case Variant::Type::String: {
          QByteArray u = v.toString().toUtf8();
          if (u.isEmpty()) continue;  // the empty text is NULL
          texts[k] = u.toStdString();
          break;
        }
        case Variant::Type::Blob: {
          QByteArray b = v.toBlob();
          if (b.isEmpty()) continue;
          texts[k] = b.toStdString();
          types[k] = kBytea;
          formats[k] = 1;
          lengths[k] = static_cast<int>(b.size());
          break;
        }
      }
      ptrs[k] = texts[k].c_str();
    }
    const std::string withNulls = nullsWritten(sql, ptrs, nullDates);
    for (size_t k = 0; k < n; ++k)
      if (!ptrs[k]) types[k] = kText;   // no longer written in the statement
    // a text bound where the server takes a number is read in the session's characters
    bool texts0 = false;
    for (size_t k = 0; k < n; ++k) texts0 = texts0 || (ptrs[k] && types[k] == 0);
    if (texts0) {
      const std::vector<unsigned>& server = serverParamTypes(withNulls, types, keep ? preparedName(withNulls, types, true) : std::string());
      for (size_t k = 0; k < n && k < server.size(); ++k) {
        if (!ptrs[k] || types[k] != 0) continue;
        const unsigned t = server[k];
        if (t == kNumeric || t == kInt2 || t == kInt4 || t == kInt8 || t == kFloat4 || t == kFloat8) {
          texts[k] = numberText(texts[k]);
          ptrs[k] = texts[k].c_str();
          types[k] = kNumeric;  // every digit of it (the server may have taken it for an integer)
        }
      }
    }
    Result r = roundTrip(withNulls, types, ptrs, lengths, formats, dml, around, keep);
    ResultSet rs;
    const int cols = PQnfields(r.r), rows = PQntuples(r.r);
    std::vector<ColumnKind> kinds;
    for (int c = 0; c < cols; ++c) {
      kinds.push_back(columnOf(r.r, c));
      rs.columns.push_back(kinds.back().info);
    }
    lastOrigins_ = cols > 0 && !dml ? originsOf(r.r) : nullptr;
    // the values, row after row, in one block (the rows are views of it), in the room a result given
    // up left where there is one; the texts in blocks of characters they share
    auto& block = rs.rows.block();
    const size_t values = static_cast<size_t>(rows) * static_cast<size_t>(cols);
    SpareValues::Take(block, values);
    if (values > block.capacity()) {
      block.reserve(values);
      LargePages(block);
    }
    {
      Texts texts(spareText_);
      for (int row = 0; row < rows; ++row)
        for (int c = 0; c < cols; ++c) block.push_back(valueOf(r.r, row, c, kinds[static_cast<size_t>(c)], texts));
    }
    rs.rows.viewBlock(static_cast<size_t>(cols));
    const char* affected = PQcmdTuples(r.r);
    if (affected && *affected) rs.rowsAffected = std::atoll(affected);
    return rs;
  }

  // The types the server gives the binds of a statement (those sent untyped among them).
  // name: the statement is prepared under that name and kept (preparedName), "" to prepare it unnamed.
  const std::vector<unsigned>& serverParamTypes(const std::string& sql, const std::vector<unsigned>& types, const std::string& name = {}) {
    std::string key = sql;
    for (unsigned t : types) key += "|" + std::to_string(t);
    auto it = paramTypes_.find(key);
    if (it != paramTypes_.end()) return it->second;
    const bool named = !name.empty() && !prepared_.count(name);
    Result p(PQprepare(conn_, named ? name.c_str() : "", sql.c_str(), static_cast<int>(types.size()), types.data()));
    if (!p.ok()) raiseServer(p.r, conn_, 0, lockTimeoutMs_);
    if (named) prepared_.insert(name);
    Result d(PQdescribePrepared(conn_, named ? name.c_str() : ""));
    if (!d.ok()) raiseServer(d.r, conn_, 0, lockTimeoutMs_);
    std::vector<unsigned> out;
    for (int k = 0; k < PQnparams(d.r); ++k) out.push_back(PQparamtype(d.r, k));
    if (paramTypes_.size() > 2000) paramTypes_.clear();
    return paramTypes_[key] = std::move(out);
  }

  // Where the columns of a result come from, as the server tells it (the table and the column
  // number of a plain column, followed through inline views and joins; none for an expression): the
  // names of a table's columns are read once per connection.
  ColumnOrigins originsOf(const PGresult* r) {
    auto out = std::make_shared<std::vector<ColumnOrigin>>();
    const int cols = PQnfields(r);
    out->reserve(static_cast<size_t>(cols));
    // the tables not known yet are read together
    std::vector<Oid> unknown;
    for (int c = 0; c < cols; ++c) {
      const Oid table = PQftable(r, c);
      if (table != InvalidOid && PQftablecol(r, c) > 0 && !originTables_.count(table) &&
          std::find(unknown.begin(), unknown.end(), table) == unknown.end())
        unknown.push_back(table);
    }
    if (unknown.size() > 1) readOriginTables(unknown, 0);
    for (int c = 0; c < cols; ++c) {
      const Oid table = PQftable(r, c);
      const int at = PQftablecol(r, c);
      if (table == InvalidOid || at <= 0) {
        out->emplace_back();
        continue;
      }
      out->push_back(originOf(table, at, 0));
    }
    return out;
  }
  // The table column behind column `at` of `table`; a view's column is followed to what it shows.
  ColumnOrigin originOf(Oid table, int at, int depth) {
    const OriginTable& t = originTable(table, depth);
    const size_t i = static_cast<size_t>(at);
    if (t.view) return i < t.shows.size() ? t.shows[i] : ColumnOrigin{};
    if (i < t.columns.size() && !t.columns[i].isEmpty()) return ColumnOrigin{t.name, t.columns[i]};
    return {};
  }
  const OriginTable& originTable(Oid table, int depth) {
    auto it = originTables_.find(table);
    if (it != originTables_.end()) return it->second;
    readOriginTables({table}, depth);
    return originTables_[table];
  }
  // The names of the columns of tables (one query), and for a view where its columns come from.
  void readOriginTables(const std::vector<Oid>& tables, int depth) {
    std::string list = "{";
    for (size_t k = 0; k < tables.size(); ++k) list += (k ? "," : "") + std::to_string(tables[k]);
    list += "}";
    const char* values[1] = {list.c_str()};
    std::unordered_map<Oid, OriginTable> read;
    std::unordered_map<Oid, std::string> definitions;
    Result q(PQexecParams(conn_,
                          "SELECT c.oid, upper(n.nspname) || '.' || upper(c.relname), a.attnum, upper(a.attname), "
                          "CASE WHEN c.relkind = 'v' THEN pg_catalog.pg_get_viewdef(c.oid) END "
                          "FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                          "JOIN pg_catalog.pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped "
                          "WHERE c.oid = ANY (CAST($1 AS oid[]))",
                          1, nullptr, values, nullptr, nullptr, 0));
    if (q.ok())
      for (int row = 0; row < PQntuples(q.r); ++row) {
        const Oid table = static_cast<Oid>(std::strtoul(PQgetvalue(q.r, row, 0), nullptr, 10));
        OriginTable& t = read[table];
        t.name = QString::fromUtf8(PQgetvalue(q.r, row, 1));
        const size_t at = static_cast<size_t>(std::atoi(PQgetvalue(q.r, row, 2)));
        if (at >= t.columns.size()) t.columns.resize(at + 1);
        t.columns[at] = QString::fromUtf8(PQgetvalue(q.r, row, 3));
        if (!PQgetisnull(q.r, row, 4)) definitions[table] = PQgetvalue(q.r, row, 4);
      }
    if (originTables_.size() + tables.size() > 2000) originTables_.clear();
    for (const Oid table : tables) {
      OriginTable& t = read[table];
      if (auto d = definitions.find(table); d != definitions.end()) describeView(t, d->second, depth);
      originTables_[table] = std::move(t);
    }
  }
  void describeView(OriginTable& t, const std::string& definition, int depth) {
    {
      // The server tells where a view's columns come from by describing the view's own query; a
      // failure there must not spoil the transaction the desk has open.
      t.view = true;
      const bool inTx = PQtransactionStatus(conn_) == PQTRANS_INTRANS;
      if (inTx) Result(PQexec(conn_, "SAVEPOINT kolva_origem_visao"));
      bool ok = false;
      {
        // (the unnamed statement: the next one replaces it, nothing to let go)
        Result prep(PQprepare(conn_, "", definition.c_str(), 0, nullptr));
        if (prep.ok()) {
          Result d(PQdescribePrepared(conn_, ""));
          if (d.ok()) {
            ok = true;
            // the tables it shows that are not known yet are read together
            std::vector<Oid> unknown;
            for (int c = 0; c < PQnfields(d.r) && depth < 8; ++c) {
              const Oid from = PQftable(d.r, c);
              if (from != InvalidOid && PQftablecol(d.r, c) > 0 && !originTables_.count(from) &&
                  std::find(unknown.begin(), unknown.end(), from) == unknown.end())
                unknown.push_back(from);
            }
            if (unknown.size() > 1) readOriginTables(unknown, depth + 1);
            t.shows.resize(static_cast<size_t>(PQnfields(d.r)) + 1);
            for (int c = 0; c < PQnfields(d.r); ++c) {
              const Oid from = PQftable(d.r, c);
              const int col = PQftablecol(d.r, c);
              if (from != InvalidOid && col > 0 && depth < 8) {
                const ColumnOrigin o = originOf(from, col, depth + 1);
                t.shows[static_cast<size_t>(c) + 1] = o;
              }
            }
          }
        }
      }
      if (inTx) Result(PQexec(conn_, ok ? "RELEASE SAVEPOINT kolva_origem_visao" : "ROLLBACK TO SAVEPOINT kolva_origem_visao"));
    }
  }

  // The name a statement is kept prepared under on this connection (by its text and its binds'
  // types); "" when it is not to be kept. make: give it a name when it has none yet.
  std::string preparedName(const std::string& sql, const std::vector<unsigned>& types, bool make) {
    std::string key = sql;
    for (unsigned t : types) key += "|" + std::to_string(t);
    auto it = preparedNames_.find(key);
    if (it != preparedNames_.end()) return it->second;
    if (!make) return {};
    if (preparedNames_.size() >= 1000) forgetPrepared();
    return preparedNames_[key] = "kolva_" + std::to_string(++preparedSerial_);
  }
  // The statements kept prepared are let go (after this connection's DDL, or when there are too many).
  void forgetPrepared() {
    if (!preparedNames_.empty() && PQstatus(conn_) == CONNECTION_OK && !pipelined_) Result r(PQexec(conn_, "DEALLOCATE ALL"));
    preparedNames_.clear();
    prepared_.clear();
  }

  // The rows of each table that this connection's open transaction wrote so far, as the server
  // counts them (also what triggers and server code wrote), for the tables a statement's server code
  // may write (ServerCode::written), or for every table when that cannot be told. Before a counted
  // statement the scan also turns the watch of changed columns on (kolva_ora.note_changes); after
  // it, it turns it off and adds one row without a count: the columns changed meanwhile
  // (",TABLE.COLUMN,...").
  static std::string writesOf(const std::string& tables) {
    return "SELECT upper(relname), n FROM (SELECT c.relname, pg_catalog.pg_stat_get_xact_tuples_inserted(c.oid) + "
           "pg_catalog.pg_stat_get_xact_tuples_updated(c.oid) + pg_catalog.pg_stat_get_xact_tuples_deleted(c.oid) AS n "
           "FROM pg_catalog.pg_class c WHERE " + tables + ") w WHERE n > 0 UNION ALL ";
  }
  static constexpr const char* kWatchOn =
      "SELECT NULL, NULL WHERE "
      "pg_catalog.set_config('kolva.counting', 'on' || left(pg_catalog.set_config('kolva.changed', '', true), 0), true) IS NULL";
  static constexpr const char* kWatchOff =
      "SELECT pg_catalog.current_setting('kolva.changed', true), NULL "
      "WHERE pg_catalog.set_config('kolva.counting', '', true) IS NOT NULL";
  // Whether the server code a statement runs is known to write no table (a procedure that only sets
  // the session's settings): then there is nothing to count around it.
  bool writesNothing(const std::string& sql) { return writeScan(sql)->none; }
  std::shared_ptr<const WriteScan> writeScan(const std::string& sql) {
    auto it = scans_.find(sql);
    if (it != scans_.end()) return it->second;
    auto scan = std::make_shared<WriteScan>();
    std::optional<std::vector<ServerCode::Oid>> tables;
    if (ServerCode* code = serverCode()) tables = code->written(sql);
    std::string counts;
    if (!tables) {
      scan->whole = true;
      counts = writesOf("c.relkind IN ('r', 'p') AND c.relnamespace <> CAST('pg_catalog' AS regnamespace)");
    } else if (tables->empty()) {
      scan->none = true;
    } else {
      std::string list;
      for (ServerCode::Oid t : *tables) list += (list.empty() ? "" : ", ") + std::to_string(t);
      counts = writesOf("c.oid IN (" + list + ")");
    }
    scan->before = counts + kWatchOn;
    scan->after = counts + kWatchOff;
    if (scans_.size() > 2000) scans_.clear();
    return scans_[sql] = std::move(scan);
  }

  // What the database's code may write, read from the catalog once per connection (again after its
  // own DDL); nullptr when it could not be read. One query: relations ('r'), functions ('f'), what a
  // relation's triggers, defaults, checks, policies and rules run or read ('d'), the relations a
  // write reaches besides its own (partitions, inheritors, keys that cascade: 'c') and the functions
  // any statement may run unnamed (operators, casts, domains' checks: 'i'). The compatibility
  // schemas' functions are the engine's own and write no table of the database, nor do an
  // extension's functions in C.
  // The same query reads what the connection's statements ask of the database's code next: the
  // schemas ('s'), and with each function whether it is volatile, its kind and its parameters, so
  // that the functions that write nothing (mayWrite), the functions' and the procedures' parameters
  // (functionParams, serverName) are known at once (catalogRead).
  // A function's or procedure's form as the catalog read gave it (the database's own schemas).
  struct CatalogForm {
    ServerCode::Oid oid = 0;
    bool mayWrite = true;   // volatile
    char kind = 'f';        // f, p, a, w
    ProcRow row;
  };
  void catalogFunction(ServerCode::Oid oid, const PGresult* r, int row) {
    CatalogForm form;
    form.oid = oid;
    form.mayWrite = *PQgetvalue(r, row, 8) == 'v';
    form.kind = *PQgetvalue(r, row, 9);
    form.row = procRowOf(r, row, 10);
    ownForms_[std::string(PQgetvalue(r, row, 2)) + "." + PQgetvalue(r, row, 3)].push_back(std::move(form));
  }
  // The functions that write nothing and the functions' parameters, from the forms read.
  void catalogFunctionsDone() {
    if (!calmRead_) {
      calm_.clear();
      for (const auto& [name, forms] : ownForms_)
        if (std::none_of(forms.begin(), forms.end(), [](const CatalogForm& f) { return f.mayWrite; })) calm_.insert(name);
      calmRead_ = true;
    }
    if (!functionsRead_) {
      for (auto& [name, forms] : ownForms_) {
        if (name.rfind("public.", 0) == 0 || name.rfind("pg_", 0) == 0 || functionParams_.count(name)) continue;
        std::vector<const CatalogForm*> functions;
        for (const CatalogForm& f : forms)
          if (f.kind == 'f' || f.kind == 'a' || f.kind == 'w') functions.push_back(&f);
        if (functions.empty()) continue;
        std::sort(functions.begin(), functions.end(), [](const CatalogForm* a, const CatalogForm* b) { return a->oid < b->oid; });
        auto& overloads = functionParams_[name];
        for (const CatalogForm* f : functions) overloads.push_back(inputParams(f->row.modes, f->row.names, f->row.defaults));
      }
      functionsRead_ = true;
    }
  }
  ServerCode* serverCode() {
    if (!codeRead_) readCatalog();
    return code_.get();
  }
  void readCatalog() {
    codeRead_ = true;
    static const char* kCatalog =
        "WITH own AS (SELECT oid FROM pg_catalog.pg_namespace WHERE nspname NOT IN ('pg_catalog', 'information_schema', 'kolva_ora', 'oracle')) "
        "SELECT 'r', c.oid::text, n.nspname::text, c.relname::text, c.relkind::text, "
        "(EXISTS (SELECT 1 FROM pg_catalog.pg_rewrite w WHERE w.ev_class = c.oid AND w.ev_type <> '1'))::text, NULL, NULL, "
        "NULL, NULL, NULL, NULL, NULL, NULL "
        "FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
        "WHERE c.relkind IN ('r', 'p', 'v', 'm', 'f') AND n.nspname NOT IN ('pg_catalog', 'information_schema') "
        "UNION ALL SELECT 'f', p.oid::text, n.nspname::text, p.proname::text, l.lanname::text, "
        "CASE WHEN p.prosqlbody IS NOT NULL THEN pg_catalog.pg_get_function_sqlbody(p.oid) ELSE p.prosrc END, "
        "(EXISTS (SELECT 1 FROM pg_catalog.pg_depend e WHERE e.classid = 'pg_catalog.pg_proc'::regclass AND e.objid = p.oid "
        "AND e.deptype = 'e'))::text, "
        "(SELECT ARRAY[a.aggtransfn, a.aggfinalfn, a.aggcombinefn, a.aggmtransfn, a.aggminvtransfn, a.aggmfinalfn]::oid[]::text "
        "FROM pg_catalog.pg_aggregate a WHERE a.aggfnoid = p.oid), "
        "p.provolatile::text, p.prokind::text, coalesce(p.proargmodes::text[], array_fill('i'::text, array[p.pronargs]))::text, "
        "coalesce(p.proargnames, array_fill(''::text, array[p.pronargs]))::text, p.pronargdefaults::text, "
        "coalesce(pg_get_expr(p.proargdefaults, 0), '') "
        "FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace "
        "JOIN pg_catalog.pg_language l ON l.oid = p.prolang WHERE p.pronamespace IN (SELECT oid FROM own) "
        "UNION ALL SELECT 's', NULL, nspname::text, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL "
        "FROM pg_catalog.pg_namespace "
        "UNION ALL SELECT 'd', o.rel::text, o.kind, (d.refclassid = 'pg_catalog.pg_class'::regclass)::text, d.refobjid::text, NULL, NULL, NULL, "
        "NULL, NULL, NULL, NULL, NULL, NULL "
        "FROM pg_catalog.pg_depend d JOIN ("
        "SELECT 'pg_catalog.pg_trigger'::regclass AS cls, t.oid, t.tgrelid AS rel, 'w' AS kind FROM pg_catalog.pg_trigger t WHERE NOT t.tgisinternal "
        "UNION ALL SELECT 'pg_catalog.pg_attrdef'::regclass, a.oid, a.adrelid, 'w' FROM pg_catalog.pg_attrdef a "
        "UNION ALL SELECT 'pg_catalog.pg_constraint'::regclass, k.oid, k.conrelid, 'w' FROM pg_catalog.pg_constraint k WHERE k.conrelid <> 0 "
        "UNION ALL SELECT 'pg_catalog.pg_policy'::regclass, y.oid, y.polrelid, 'b' FROM pg_catalog.pg_policy y "
        "UNION ALL SELECT 'pg_catalog.pg_rewrite'::regclass, w.oid, w.ev_class, 'r' FROM pg_catalog.pg_rewrite w) o "
        "ON d.classid = o.cls AND d.objid = o.oid "
        "WHERE d.refclassid = 'pg_catalog.pg_proc'::regclass OR (o.kind = 'r' AND d.refclassid = 'pg_catalog.pg_class'::regclass AND d.refobjid <> o.rel) "
        "UNION ALL SELECT 'c', k.confrelid::text, k.conrelid::text, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL "
        "FROM pg_catalog.pg_constraint k "
        "WHERE k.contype = 'f' AND (k.confdeltype IN ('c', 'n', 'd') OR k.confupdtype IN ('c', 'n', 'd')) "
        "UNION ALL SELECT 'c', i.inhparent::text, i.inhrelid::text, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL "
        "FROM pg_catalog.pg_inherits i "
        "UNION ALL SELECT 'i', o.oprcode::oid::text, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL "
        "FROM pg_catalog.pg_operator o "
        "WHERE o.oprnamespace IN (SELECT oid FROM own) "
        "UNION ALL SELECT 'i', c.castfunc::text, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL "
        "FROM pg_catalog.pg_cast c WHERE c.castfunc <> 0 "
        "UNION ALL SELECT 'i', d.refobjid::text, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL "
        "FROM pg_catalog.pg_depend d "
        "JOIN pg_catalog.pg_constraint k ON d.classid = 'pg_catalog.pg_constraint'::regclass AND d.objid = k.oid "
        "WHERE k.contypid <> 0 AND d.refclassid = 'pg_catalog.pg_proc'::regclass";
    // a failure here must not spoil the transaction the desk has open
    const bool inTx = PQtransactionStatus(conn_) == PQTRANS_INTRANS;
    if (inTx) Result(PQexec(conn_, "SAVEPOINT kolva_codigo"));
    Result r(PQexec(conn_, kCatalog));
    if (inTx) Result(PQexec(conn_, r.ok() ? "RELEASE SAVEPOINT kolva_codigo" : "ROLLBACK TO SAVEPOINT kolva_codigo; RELEASE SAVEPOINT kolva_codigo"));
    if (!r.ok()) return;
    auto code = std::make_unique<ServerCode>();
    std::unordered_set<std::string> schemas;
    ownForms_.clear();
    auto oid = [&](int row, int col) { return static_cast<ServerCode::Oid>(std::strtoul(PQgetvalue(r.r, row, col), nullptr, 10)); };
    auto text = [&](int row, int col) { return std::string(PQgetvalue(r.r, row, col), static_cast<size_t>(PQgetlength(r.r, row, col))); };
    const int rows = PQntuples(r.r);
    for (int row = 0; row < rows; ++row) {
      const char tag = *PQgetvalue(r.r, row, 0);
      if (tag == 'r') {
        ServerCode::Relation rel;
        rel.schema = text(row, 2);
        rel.name = text(row, 3);
        rel.kind = *PQgetvalue(r.r, row, 4);
        rel.rules = *PQgetvalue(r.r, row, 5) == 't';
        code->addRelation(oid(row, 1), std::move(rel));
      } else if (tag == 'f') {
        ServerCode::Function f;
        f.schema = text(row, 2);
        f.name = text(row, 3);
        const std::string language = text(row, 4);
        const bool member = *PQgetvalue(r.r, row, 6) == 't';
        if (language == "plpgsql") f.language = ServerCode::Language::PlPgSql;
        else if (language == "sql") f.language = ServerCode::Language::Sql;
        else if (!PQgetisnull(r.r, row, 7) || (member && (language == "c" || language == "internal"))) f.language = ServerCode::Language::Quiet;
        f.source = text(row, 5);
        if (!PQgetisnull(r.r, row, 7)) {
          // an aggregate runs its steps
          const std::string steps = text(row, 7);
          for (size_t at = 0; at < steps.size();) {
            while (at < steps.size() && !std::isdigit(static_cast<unsigned char>(steps[at]))) ++at;
            if (at >= steps.size()) break;
            const auto step = static_cast<ServerCode::Oid>(std::strtoul(steps.c_str() + at, nullptr, 10));
            if (step != 0) f.also.push_back(step);
            while (at < steps.size() && std::isdigit(static_cast<unsigned char>(steps[at]))) ++at;
          }
        }
        catalogFunction(oid(row, 1), r.r, row);
        code->addFunction(oid(row, 1), std::move(f));
      } else if (tag == 's') {
        schemas.insert(text(row, 2));
      }
    }
    catalogFunctionsDone();
    schemas_ = std::move(schemas);
    schemasRead_ = true;
    // what refers to the relations and functions comes after them all
    for (int row = 0; row < rows; ++row) {
      const char tag = *PQgetvalue(r.r, row, 0);
      if (tag == 'd') {
        ServerCode::Relation* rel = code->relation(oid(row, 1));
        if (!rel) continue;
        const char kind = *PQgetvalue(r.r, row, 2);
        const ServerCode::Oid to = oid(row, 4);
        if (*PQgetvalue(r.r, row, 3) == 't') {
          rel->under.push_back(to);
        } else {
          if (kind == 'w' || kind == 'b') rel->onWrite.push_back(to);
          if (kind == 'r' || kind == 'b') rel->onRead.push_back(to);
        }
      } else if (tag == 'c') {
        if (ServerCode::Relation* rel = code->relation(oid(row, 1))) rel->children.push_back(oid(row, 2));
      } else if (tag == 'i') {
        code->implicit.push_back(oid(row, 1));
      }
    }
    code_ = std::move(code);
  }
  struct Counted {
    std::unordered_map<std::string, long long> rows;   // by table, upper-case without schema
    std::vector<std::string> changed;                  // "TABLE.COLUMN", upper-case
  };
  static Counted writesOf(const PGresult* r) {
    Counted out;
    for (int row = 0; row < PQntuples(r); ++row) {
      if (!PQgetisnull(r, row, 1)) {
        out.rows[PQgetvalue(r, row, 0)] = std::atoll(PQgetvalue(r, row, 1));
        continue;
      }
      std::string list = PQgetvalue(r, row, 0);
      for (size_t at = 0; at < list.size();) {
        size_t end = list.find(',', at);
        if (end == std::string::npos) end = list.size();
        if (end > at) out.changed.push_back(list.substr(at, end - at));
        at = end + 1;
      }
    }
    return out;
  }
  // What a counted statement wrote: the rows of each table (the server's counts after less before)
  // and the columns server code gave another value in the tables it watches.
  void noteCounted(const Counted& before, const Counted& after) {
    for (const auto& [table, rows] : after.rows) {
      auto was = before.rows.find(table);
      noteWrite(table, rows - (was == before.rows.end() ? 0 : was->second), &kNoColumns);
    }
    for (const std::string& c : after.changed) ownColumns_[c] = ownWrites_;
  }

  // One statement with what runs around it (Around), sent in one round trip: the protocol's pipeline
  // carries every step and the server answers them together. A step that fails stops the rest; what
  // the failure leaves is taken back (the savepoint, or the transaction of its own) in one more round
  // trip, and the failure is raised in Oracle's words. The statement's own result is handed back.
  Result roundTrip(const std::string& sql, const std::vector<unsigned>& types, const std::vector<const char*>& values,
                   const std::vector<int>& lengths, const std::vector<int>& formats, char dml, const Around& around, bool keep) {
    const int n = static_cast<int>(values.size());
    std::string name = keep ? preparedName(sql, types, true) : std::string();
    for (int attempt = 0;; ++attempt) {
      const bool prepare = !name.empty() && !prepared_.count(name);
      // The first statement of a transaction whose BEGIN is pending carries it, and needs no
      // savepoint: when it fails, the transaction (which holds nothing else) is taken back whole and
      // its BEGIN is pending again.
      const bool begins = std::exchange(beginPending_, false);
      // the steps, in order; the statement is the one marked
      std::vector<const char*> steps;
      if (around.begin || begins) steps.push_back("BEGIN");
      if (around.savepoint && !begins) steps.push_back("SAVEPOINT kolva_stmt");
      if (around.count) steps.push_back(around.scan->before.c_str());
      if (prepare) steps.push_back(nullptr);   // the preparation
      const size_t statement = steps.size();
      steps.push_back(nullptr);
      if (around.count) steps.push_back(around.scan->after.c_str());
      if (around.savepoint && !begins) steps.push_back("RELEASE SAVEPOINT kolva_stmt");
      if (around.commit) steps.push_back("COMMIT");
      std::vector<Result> results;
      if (steps.size() == 1) {
        results.emplace_back(name.empty() ? PQexecParams(conn_, sql.c_str(), n, types.data(), values.data(), lengths.data(), formats.data(), 0)
                                          : PQexecPrepared(conn_, name.c_str(), n, values.data(), lengths.data(), formats.data(), 0));
      } else {
        results = pipeline(steps, statement, prepare, name, sql, types, values, lengths, formats);
      }
      if (prepare && results.size() > statement - 1 && results[statement - 1].ok()) prepared_.insert(name);
      // the first step that failed, and the statement's result
      size_t failed = results.size();
      for (size_t k = 0; k < results.size() && failed == results.size(); ++k)
        if (!results[k].ok()) failed = k;
      if (failed == results.size()) {
        if (around.count) noteCounted(writesOf(results[statement - (prepare ? 2 : 1)].r), writesOf(results[statement + 1].r));
        return std::move(results[statement]);
      }
      // what the failure left: a transaction of its own is rolled back whole, else the savepoint (a
      // caller's own savepoint is the caller's to take back)
      if (serverOpen() && (around.begin || begins))
        Result back(PQexec(conn_, "ROLLBACK"));
      else if (serverOpen() && around.savepoint)
        Result back(PQexec(conn_, "ROLLBACK TO SAVEPOINT kolva_stmt; RELEASE SAVEPOINT kolva_stmt"));
      if (begins && !gone()) beginPending_ = true;
      // a statement kept prepared whose result a change of a table's columns altered is prepared again
      const PGresult* why = results[failed].r;
      if (!name.empty() && attempt == 0 && PQtransactionStatus(conn_) != PQTRANS_INERROR && field(why, PG_DIAG_SQLSTATE) == "0A000" &&
          field(why, PG_DIAG_MESSAGE_PRIMARY).find("cached plan") != std::string::npos) {
        Result drop(PQexec(conn_, ("DEALLOCATE " + name).c_str()));
        prepared_.erase(name);
        continue;
      }
      raiseServer(why, conn_, failed == statement ? dml : 0, lockTimeoutMs_, &sql);
    }
  }

  // The steps of a round trip through the protocol's pipeline; a null step is the statement (or,
  // before it when prepare, its preparation under name). Every step's result, in order (a step the
  // server skipped after a failure has an aborted result).
  std::vector<Result> pipeline(const std::vector<const char*>& steps, size_t statement, bool prepare, const std::string& name,
                               const std::string& sql, const std::vector<unsigned>& types, const std::vector<const char*>& values,
                               const std::vector<int>& lengths, const std::vector<int>& formats) {
    const int n = static_cast<int>(values.size());
    std::vector<Result> results;
    if (!PQenterPipelineMode(conn_)) raise(3113, "end-of-file on communication channel (" + std::string(PQerrorMessage(conn_)) + ")");
    pipelined_ = true;
    bool sent = true;
    for (size_t k = 0; k < steps.size() && sent; ++k) {
      if (k == statement)
        sent = name.empty() ? PQsendQueryParams(conn_, sql.c_str(), n, types.data(), values.data(), lengths.data(), formats.data(), 0)
                            : PQsendQueryPrepared(conn_, name.c_str(), n, values.data(), lengths.data(), formats.data(), 0);
      else if (prepare && k + 1 == statement)
        sent = PQsendPrepare(conn_, name.c_str(), sql.c_str(), n, types.data());
      else
        sent = PQsendQueryParams(conn_, steps[k], 0, nullptr, nullptr, nullptr, nullptr, 0);
    }
    sent = sent && PQpipelineSync(conn_);
    // every answer up to the sync's is read, also after a failure, so that the connection is ready again
    for (;;) {
      PGresult* r = PQgetResult(conn_);
      if (!r) {
        if (PQstatus(conn_) != CONNECTION_OK || !sent) break;
        continue;   // the end of one step's results
      }
      if (PQresultStatus(r) == PGRES_PIPELINE_SYNC) {
        PQclear(r);
        break;
      }
      results.emplace_back(r);
    }
    PQexitPipelineMode(conn_);
    pipelined_ = false;
    if (!sent && results.size() < steps.size()) raise(3113, "end-of-file on communication channel (" + std::string(PQerrorMessage(conn_)) + ")");
    while (results.size() < steps.size()) results.emplace_back(PQmakeEmptyPGresult(conn_, PGRES_FATAL_ERROR));
    return results;
  }

  // The rows this connection wrote: `rows` more, the last of them into `table` (with or without its
  // schema), and the columns it changed (an UPDATE's SET; none for an INSERT or DELETE, and for the
  // rows a counted statement wrote, whose changed columns come from the server's watch).
  static inline const std::vector<std::string> kNoColumns;
  void noteWrite(const std::string& table, long long rows, const std::vector<std::string>* columns) {
    if (rows <= 0) return;
    ownWrites_ += static_cast<uint64_t>(rows);
    const std::string bare = bareTable(table);
    ownLast_[bare] = ownWrites_;
    noteColumns(bare, *columns);
  }
  void noteColumns(const std::string& table, const std::vector<std::string>& columns) {
    const std::string bare = bareTable(table);
    for (const std::string& c : columns) ownColumns_[bare + "." + upper(c)] = ownWrites_;
  }
 public:
  ColumnOrigins lastOrigins() const { return lastOrigins_; }
  uint64_t ownColumnWrite(const std::string& table, const std::string& column) const {
    const std::string bare = bareTable(table);
    auto it = ownColumns_.find(bare + "." + upper(column));
    return it == ownColumns_.end() ? 0 : it->second;
  }
 private:
  static std::string bareTable(const std::string& table) {
    std::string name = upper(table);
    if (const size_t at = name.find('@'); at != std::string::npos) name.resize(at);
    if (const size_t dot = name.rfind('.'); dot != std::string::npos) name.erase(0, dot + 1);
    name.erase(0, name.find_first_not_of('"'));
    while (!name.empty() && name.back() == '"') name.pop_back();
    return name;
  }

  // Whether a table has triggers of its own (what they write is counted as the server counts it);
  // the watch of changed columns (kolva_ora.watch_changes) is none.
  bool hasTriggers(const std::string& table) {
    if (table.empty()) return false;
    auto it = triggered_.find(table);
    if (it != triggered_.end()) return it->second;
    std::string schema, name = table;
    if (const size_t at = name.find('@'); at != std::string::npos) name.resize(at);
    if (const size_t dot = name.rfind('.'); dot != std::string::npos) {
      schema = name.substr(0, dot);
      name.erase(0, dot + 1);
    }
    auto lowered = [](std::string v) {
      for (char& c : v) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      return v;
    };
    const std::string lschema = lowered(schema), lname = lowered(name);
    const char* values[2] = {schema.empty() ? nullptr : lschema.c_str(), lname.c_str()};
    Result r(PQexecParams(conn_,
                          "SELECT EXISTS (SELECT 1 FROM pg_catalog.pg_trigger t JOIN pg_catalog.pg_class c ON c.oid = t.tgrelid "
                          "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace WHERE NOT t.tgisinternal AND t.tgname <> 'kolva$changes' "
                          "AND c.relname = $2 AND n.nspname = coalesce($1, pg_catalog.current_schema()))",
                          2, nullptr, values, nullptr, nullptr, 0));
    const bool has = !r.ok() || PQntuples(r.r) != 1 || std::strcmp(PQgetvalue(r.r, 0, 0), "f") != 0;
    if (triggered_.size() > 2000) triggered_.clear();
    return triggered_[table] = has;
  }

  // One scan of the transaction's writes (a WriteScan's before or after).
  Counted transactionWrites(const std::string& scan) {
    Result r(send(scan));
    if (!r.ok()) raiseServer(r.r, conn_, 0, lockTimeoutMs_);
    return writesOf(r.r);
  }

  // Runs f (a statement that may run server code) counting the rows it wrote into each table; the
  // server counts a transaction's writes until it ends, so outside one f runs in one of its own.
  template <class F>
  ResultSet countedByServer(const WriteScan& scan, F&& f) {
    const bool own = !open();
    if (own) command("BEGIN");
    try {
      const Counted before = transactionWrites(scan.before);
      ResultSet rs = f();
      noteCounted(before, transactionWrites(scan.after));
      if (own) {
        Result r(PQexec(conn_, "COMMIT"));
        if (!r.ok()) raiseServer(r.r, conn_, 0, lockTimeoutMs_);
      }
      return rs;
    } catch (...) {
      if (own && open()) Result back(PQexec(conn_, "ROLLBACK"));
      else if (PQtransactionStatus(conn_) == PQTRANS_INTRANS) Result off(PQexec(conn_, "SELECT pg_catalog.set_config('kolva.counting', '', true)"));
      throw;
    }
  }

  // What runs around a statement in its round trip: inside an open transaction a savepoint, so that
  // it goes back alone when it fails, as on Oracle; a statement whose writes the server counts
  // (counted) runs in a transaction, its own when none is open.
  // (sql: the statement as the server runs it, whose server code the scans are of)
  Around around(bool counted, const std::string& sql) {
    Around a;
    a.savepoint = open();
    a.count = counted;
    a.begin = a.commit = counted && !open();
    if (counted) a.scan = writeScan(sql);
    return a;
  }

  // A statement inside an open transaction goes back alone when it fails, as on Oracle.
  template <class F>
  ResultSet atomic(F&& f) {
    if (!open()) return f();
    command("SAVEPOINT kolva_stmt");
    try {
      ResultSet rs = f();
      command("RELEASE SAVEPOINT kolva_stmt");
      return rs;
    } catch (...) {
      if (PQtransactionStatus(conn_) != PQTRANS_IDLE) {
        Result back(PQexec(conn_, "ROLLBACK TO SAVEPOINT kolva_stmt"));
        Result rel(PQexec(conn_, "RELEASE SAVEPOINT kolva_stmt"));
      }
      throw;
    }
  }

  ResultSet run(const QString& sql, const std::vector<BoundParam>& params) {
    lastOrigins_.reset();
    auto st = translation(sql);
    ResultSet rs;
    switch (st->kind) {
      case PgStatement::Kind::Nothing:
        return rs;
      case PgStatement::Kind::Commit:
        commit();
        return rs;
      case PgStatement::Kind::Rollback:
        rollback();
        return rs;
      case PgStatement::Kind::Savepoint:
        // outside a transaction each statement commits by itself: a savepoint there marks nothing
        if (!open()) return rs;
        command("SAVEPOINT \"kolva_usr_" + st->target + "\"");
        if (!blocks_.empty()) blockSavepoints_.push_back({st->target, blocks_.size()});
        return rs;
      case PgStatement::Kind::RollbackTo: {
        if (!open()) raise(1086, "savepoint '" + st->target + "' never established in this session or is invalid");
        // a savepoint not set would spoil the transaction: the failure is taken back to a savepoint of
        // the engine's own (which going back to the caller's, set before it, lets go of)
        command("SAVEPOINT kolva_stmt");
        Result r(PQexec(conn_, ("ROLLBACK TO SAVEPOINT \"kolva_usr_" + st->target + "\"").c_str()));
        if (!r.ok()) {
          command("ROLLBACK TO SAVEPOINT kolva_stmt");
          command("RELEASE SAVEPOINT kolva_stmt");
          raise(1086, "savepoint '" + st->target + "' never established in this session or is invalid");
        }
        if (!blocks_.empty()) {
          // the block's savepoints set after this one are gone; when it was set before a block that
          // runs in a savepoint, so is the block's own, which is set again here
          size_t keep = blockSavepoints_.size();
          while (keep > 0 && !(blockSavepoints_[keep - 1].first == st->target && blockSavepoints_[keep - 1].second == blocks_.size()))
            --keep;
          const bool inside = keep > 0;
          while (blockSavepoints_.size() > keep && blockSavepoints_.back().second >= blocks_.size()) blockSavepoints_.pop_back();
          if (!inside && !blocks_.back()) command("SAVEPOINT kolva_block");
        }
        return rs;
      }
      case PgStatement::Kind::AlterSession:
        alterSession(*st);
        sessionChanged_ = true;
        return rs;
      case PgStatement::Kind::SetRole:
        enableRole(st->target);
        return rs;
      case PgStatement::Kind::Ddl: {
        // DDL commits what came before, and itself (inside a held transaction it is one of its steps)
        if (held_) {
          rs = atomic([&] {
            for (const auto& s : st->schemas) command("CREATE SCHEMA IF NOT EXISTS \"" + s + "\"");
            std::vector<const Variant*> none;
            try {
              return exec(st->sql, none, 0);
            } catch (...) {
              forgetTables();
              throw;
            }
          });
          forgetTables();
          return rs;
        }
        if (open()) commit();
        for (const auto& s : st->schemas) command("CREATE SCHEMA IF NOT EXISTS \"" + s + "\"");
        std::vector<const Variant*> none;
        try {
          rs = exec(st->sql, none, 0);
        } catch (...) {
          forgetTables();
          throw;
        }
        forgetTables();
        if (open()) commit();
        return rs;
      }
      default:
        break;
    }
    if (st->setsSession) noteSessionSetting(sql, params);
    std::vector<const Variant*> values;
    std::vector<bool> nullDates;
    for (const auto& b : st->binds) {
      const BoundParam* p = bound(params, b);
      if (!p) raise(1008, "not all variables bound (:" + b + ")");
      values.push_back(&p->value);
      nullDates.push_back(std::find(st->nullDates.begin(), st->nullDates.end(), b) != st->nullDates.end());
    }
    try {
      const bool dml = st->kind == PgStatement::Kind::Dml;
      const bool counted = (st->callsPackages && (dml || !writesNothing(st->sql))) || (dml && hasTriggers(st->target));
      auto written = [&](ResultSet rs) {
        if (!st->rowCount) return rs;
        ResultSet w;
        w.rowsAffected = rs.rows.empty() || rs.rows[0].empty() ? 0 : rs.rows[0][0].toInt();
        return w;
      };
      // a write of the desk's own statement: an UPDATE changed its SET columns, an INSERT or DELETE whole rows
      // (counted by the server, the rows are the server's count: only the SET columns are marked here)
      auto note = [&](const ResultSet& rs) {
        if (counted) {
          if (st->dml == 'U' && rs.rowsAffected > 0) noteColumns(st->target, st->written);
          return;
        }
        noteWrite(st->target, rs.rowsAffected, st->dml == 'U' ? &st->written : &kNoColumns);
      };
      // the plain statement: what runs around it goes in its own round trip
      if (st->returningInto.empty() && st->rowSequences.empty() && st->lockWaitMs < 0) {
        ResultSet rs = written(exec(st->sql, values, st->dml, nullDates, around(counted, st->sql), true));
        if (dml) note(rs);
        return rs;
      }
      auto body = [&] {
        if (!st->returningInto.empty()) return returning(*st, values, params);
        return written(atomic([&] {
          if (!st->rowSequences.empty()) return exec(withRowSequences(*st), values, st->dml, nullDates);
          return exec(st->sql, values, st->dml, nullDates);
        }));
      };
      if (st->lockWaitMs >= 0) {
        // FOR UPDATE WAIT n: this statement's own lock timeout
        const int session = lockTimeoutMs_;
        command("SET lock_timeout = " + std::to_string(st->lockWaitMs));
        lockTimeoutMs_ = st->lockWaitMs;
        auto back = [&] {
          lockTimeoutMs_ = session;
          command("SET lock_timeout = " + std::to_string(session));
        };
        try {
          ResultSet rs = body();
          back();
          return rs;
        } catch (...) {
          back();
          throw;
        }
      }
      ResultSet rs = counted ? countedByServer(*writeScan(st->sql), body) : body();
      if (dml) note(rs);
      return rs;
    } catch (const rtl::EDatabaseError& x) {
      // a missing sequence is named as one
      if (x.oraCode() == 942)
        for (const auto& seq : st->sequences)
          if (x.message().contains("(" + QString::fromStdString(upper(seq)) + ")")) raise(2289, "sequence does not exist (" + upper(seq) + ")");
      throw;
    }
  }

  // DML ... RETURNING ... INTO: the row written goes to the OUT binds; a statement that writes more
  // than one row is refused and leaves nothing (ORA-01422), as its binds take one row.
  ResultSet returning(const PgStatement& st, const std::vector<const Variant*>& values, const std::vector<BoundParam>& params) {
    for (const auto& name : st.returningInto)
      if (!bound(params, name)) raise(1008, "not all variables bound (:" + name + ")");
    auto one = [&] {
      ResultSet rs = exec(st.sql, values, st.dml);
      if (rs.rows.size() > 1) raise(1422, "exact fetch returns more than requested number of rows");
      return rs;
    };
    ResultSet rs;
    if (open()) {
      rs = atomic(one);
    } else {
      command("BEGIN");
      try {
        rs = one();
        command("COMMIT");
      } catch (...) {
        if (PQtransactionStatus(conn_) != PQTRANS_IDLE) Result back(PQexec(conn_, "ROLLBACK"));
        throw;
      }
    }
    ResultSet out;
    out.rowsAffected = rs.rowsAffected;
    for (size_t k = 0; k < st.returningInto.size(); ++k) {
      const BoundParam* p = bound(params, st.returningInto[k]);
      Variant v = !rs.rows.empty() && k < rs.rows[0].size() ? rs.rows[0][k] : Variant();
      out.outParams.push_back({p->name, v, BoundParam::Dir::Out});
    }
    return out;
  }

  ResultSet runBlock(const QString& sql, const std::vector<BoundParam>& params) {
    const bool own = !open();
    // a block of its own transaction sends its BEGIN with its first statement (a block that runs
    // none sends nothing)
    if (own)
      beginPending_ = true;
    else
      command("SAVEPOINT kolva_block");
    blocks_.push_back(own);
    struct Marks {
      std::vector<std::pair<std::string, size_t>>& marks;
      size_t depth;
      ~Marks() {
        while (!marks.empty() && marks.back().second >= depth) marks.pop_back();
      }
    } marks{blockSavepoints_, blocks_.size()};
    try {
      ResultSet rs = adapter::RunAnonymousBlock(*this, sql, params);
      bool mine = blocks_.back();
      blocks_.pop_back();
      if (!mine)
        command("RELEASE SAVEPOINT kolva_block");
      else if (!std::exchange(beginPending_, false))
        finishCommit();
      return rs;
    } catch (...) {
      bool mine = blocks_.back();
      blocks_.pop_back();
      if (mine) beginPending_ = false;
      if (PQtransactionStatus(conn_) != PQTRANS_IDLE) {
        if (mine) {
          Result r(PQexec(conn_, "ROLLBACK"));
        } else {
          Result r(PQexec(conn_, "ROLLBACK TO SAVEPOINT kolva_block"));
          Result rel(PQexec(conn_, "RELEASE SAVEPOINT kolva_block"));
        }
      }
      throw;
    }
  }

  void alterSession(const PgStatement& st) {
    auto literal = [](const std::string& v) {
      std::string o = "'";
      for (char c : v) {
        if (c == '\'') o.push_back('\'');
        o.push_back(c);
      }
      return o + "'";
    };
    if (st.sessionKey == "NLS_NUMERIC_CHARACTERS") {
      if (st.sessionValue.size() < 2) raise(12705, "Cannot access NLS data files or invalid environment specified");
      command("SET kolva.nls_numeric = " + literal(st.sessionValue));
      nlsDecimal_ = st.sessionValue[0];
    } else if (st.sessionKey == "NLS_DATE_FORMAT") {
      command("SET kolva.nls_date_format = " + literal(st.sessionValue));
      command("SET orafce.nls_date_format = " + literal(st.sessionValue));
    } else if (st.sessionKey == "NLS_DATE_LANGUAGE") {
      command("SET kolva.nls_date_language = " + literal(upper(st.sessionValue)));
    } else if (st.sessionKey == "CURRENT_SCHEMA") {
      std::string schema;
      for (char c : st.sessionValue) schema.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
      command("SET search_path = \"" + schema + "\", kolva_ora, oracle, pg_catalog, public");
      names_.user = upper(st.sessionValue);
      cache_.clear();
    }
    // other session settings have no meaning here
  }

  // SET ROLE: the server keeps no password for a role, and switching the session to the role would
  // leave the login role's own rights behind (Oracle adds the role's to the user's). So the role is
  // enabled as it already is for a member of it, whose rights include the role's: the statement checks
  // that the role exists (by the name as written, or folded to lower case as the server folds it) and
  // that the login role is a member, refusing with Oracle's error otherwise; the password is not used.
  void enableRole(const std::string& role) {
    std::string lowered;
    for (char c : role) lowered.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    const char* values[] = {role.c_str(), lowered.c_str()};
    Result r(PQexecParams(conn_,
                          "SELECT pg_catalog.pg_has_role(session_user, oid, 'MEMBER') FROM pg_catalog.pg_roles "
                          "WHERE rolname IN ($1, $2) ORDER BY rolname = $1 DESC LIMIT 1",
                          2, nullptr, values, nullptr, nullptr, 0));
    if (!r.ok()) raiseServer(r.r, conn_, 0, lockTimeoutMs_);
    if (PQntuples(r.r) == 0 || std::strcmp(PQgetvalue(r.r, 0, 0), "t") != 0) {
      Result who(PQexec(conn_, "SELECT session_user"));
      const std::string login = who.ok() && PQntuples(who.r) == 1 ? PQgetvalue(who.r, 0, 0) : "";
      raise(1924, "role '" + role + "' not granted or does not exist: o usuário \"" + login + "\" desta estação não é membro do papel " +
                      role + ". Peça ao administrador do banco de dados que o inclua (GRANT " + lowered + " TO " + login + ").");
    }
  }

  // The server's name of an Oracle procedure ("KOLVA_FIN.PKG_X.P" -> "kolva_fin$pkg_x.p"; "PKG_X.P"
  // -> a package of the session's schema, else a procedure of schema PKG_X); empty when none.
  std::string serverName(const QString& oracleName) {
    std::string key = upper(oracleName.toStdString());
    auto it = procNames_.find(key);
    if (it != procNames_.end()) return it->second;
    QString full = QString::fromStdString(key).toLower().remove(QLatin1Char(' '));
    // NAME@LINK: the link's schemas are "link$schema" (an unqualified name at the link is the session
    // schema's)
    QString link;
    if (const int at = full.indexOf(QLatin1Char('@')); at >= 0) {
      link = full.mid(at + 1) + QLatin1Char('$');
      full = full.left(at);
    }
    // an unqualified name is the session user's, at the link the link's user's
    const QString user = QString::fromStdString(link.isEmpty() ? names_.user : names_.linkUser).toLower();
    QStringList parts = full.split('.');
    std::vector<std::string> candidates;
    if (parts.size() == 3) candidates.push_back((link + parts[0] + "$" + parts[1] + "." + parts[2]).toStdString());
    if (parts.size() == 2) {
      candidates.push_back((link + user + "$" + parts[0] + "." + parts[1]).toStdString());
      candidates.push_back((link + parts[0] + "." + parts[1]).toStdString());
    }
    if (parts.size() == 1) candidates.push_back((link.isEmpty() ? parts[0] : link + user + "." + parts[0]).toStdString());
    // the first candidate that names one procedure or function, with its parameters' row (which
    // procedureParams takes): from the catalog read when the candidates are of the database's own
    // schemas, else (or when none is found there: one made since by another connection) in one query
    std::string found;
    if (!codeRead_) readCatalog();
    if (calmRead_) {
      for (const std::string& c : candidates) {
        const size_t dot = c.find('.');
        const std::string schema = dot == std::string::npos ? std::string() : c.substr(0, dot);
        if (schema.empty() || schema == "pg_catalog" || schema == "information_schema" || schema == "kolva_ora" || schema == "oracle") break;
        auto forms = ownForms_.find(c);
        if (forms == ownForms_.end() || forms->second.size() != 1) continue;   // none, or several forms: not this name
        found = c;
        if (!procParams_.count(found)) procRows_[found] = forms->second[0].row;
        break;
      }
    }
    if (found.empty() && !candidates.empty()) {
      std::string sql = "SELECT c.name, " + std::string(kProcRow) + " FROM (VALUES ";
      for (size_t k = 0; k < candidates.size(); ++k)
        sql += (k ? ", (" : "(") + std::to_string(k) + ", $" + std::to_string(k + 1) + "::text)";
      sql += ") c(k, name) JOIN pg_catalog.pg_proc p ON p.oid = to_regproc(c.name) ORDER BY c.k LIMIT 1";
      Result r(PQexecParams(conn_, sql.c_str(), static_cast<int>(candidates.size()), nullptr, paramsOf(candidates).data(), nullptr,
                            nullptr, 0));
      if (r.ok() && PQntuples(r.r) == 1) {
        found = PQgetvalue(r.r, 0, 0);
        if (!procParams_.count(found)) procRows_[found] = procRowOf(r.r, 0, 1);
      }
    }
    procNames_[key] = found;
    return found;
  }

  void call(const QString& name, std::vector<Variant>& args, const std::vector<BoundParam::Dir>& dirs) {
    std::string pgName = serverName(name);
    if (pgName.empty()) throw rtl::EDatabaseError("PLS-00201: identifier '" + name.toUpper() + "' must be declared", 201);
    std::string sql = "CALL " + pgName + "(";
    std::vector<const Variant*> values;
    Variant null;
    for (size_t k = 0; k < args.size(); ++k) {
      sql += (k ? ", $" : "$") + std::to_string(k + 1);
      values.push_back(dirs[k] == BoundParam::Dir::Out ? &null : &args[k]);
    }
    sql += ")";
    sessionChanged_ = true;   // a procedure may set the session's settings
    ResultSet rs = exec(sql, values, 0, {}, around(!writesNothing(sql), sql), true);
    if (rs.rows.empty()) return;
    size_t col = 0;
    for (size_t k = 0; k < args.size() && col < rs.rows[0].size(); ++k)
      if (dirs[k] != BoundParam::Dir::In) args[k] = rs.rows[0][col++];
  }
};

}  // namespace

bool HoldServerTransaction(Engine& engine) {
  auto* server = dynamic_cast<PgEngine*>(&engine);
  if (server) server->hold();
  return server != nullptr;
}

bool EndHeldServerTransaction(Engine& engine, bool commit) {
  auto* server = dynamic_cast<PgEngine*>(&engine);
  if (server) server->endHeld(commit);
  return server != nullptr;
}

int HeldServerTransaction(const Engine& engine) {
  const auto* server = dynamic_cast<const PgEngine*>(&engine);
  return server ? (server->held() ? 1 : 0) : -1;
}

void RunServerScript(Engine& engine, const QString& sql) {
  auto* server = dynamic_cast<PgEngine*>(&engine);
  if (!server) throw rtl::EDatabaseError(QStringLiteral("ORA-03001: unimplemented feature: a server script on the embedded database"), 3001);
  server->runNative(sql.toStdString());
}

ResultSet QueryServer(Engine& engine, const QString& sql) {
  auto* server = dynamic_cast<PgEngine*>(&engine);
  if (!server) throw rtl::EDatabaseError(QStringLiteral("ORA-03001: unimplemented feature: a server query on the embedded database"), 3001);
  return server->queryNative(sql.toStdString());
}

bool IsServerUri(const QString& c) {
  return c.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) || c.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

bool IsOtherConnectionText(const QString& c) {
  if (IsServerUri(c)) return false;
  static const QRegularExpression keyword(
      QStringLiteral("(^|\\s)(host|hostaddr|port|dbname|user|password|passfile|service|sslmode|application_name|connect_timeout|options)\\s*="),
      QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
  return keyword.match(c).hasMatch() || scheme.match(c).hasMatch();
}

void RefuseOtherConnectionText() {
  throw rtl::EDatabaseError(QStringLiteral("ORA-12154: O texto de conexão dado não é o caminho de um arquivo de banco de dados nem "
                                           "uma URI de servidor. Use a forma postgresql://USUÁRIO@SERVIDOR:PORTA/BANCO, com a "
                                           "senha no arquivo ~/.pgpass."),
                            12154);
}

QString WithoutPassword(const QString& uri) {
  static const QRegularExpression password(QStringLiteral("^([a-zA-Z]+://[^:@/]*):[^@/]*@"));
  QString s = uri;
  s.replace(password, QStringLiteral("\\1@"));
  static const QRegularExpression param(QStringLiteral("([?&]password=)[^&]*"), QRegularExpression::CaseInsensitiveOption);
  s.replace(param, QStringLiteral("\\1***"));
  return s;
}

// The settings a new connection starts with, in its start-up message (no statement of their own;
// they outrank the database's and the role's defaults, as statements would): ConnectionSettings
// with the search path of the KOLVA schema, as "-c name=value" (a space or backslash of a value
// escaped by a backslash).
static std::string StartupOptions() {
  std::string options;
  for (const auto& [name, value] : ConnectionSettings("kolva", adapter::InstallationLockTimeoutMs())) {
    options += (options.empty() ? "-c " : " -c ") + name + "=";
    for (char c : value) {
      if (c == ' ' || c == '\\') options.push_back('\\');
      options.push_back(c);
    }
  }
  return options;
}

std::unique_ptr<Engine> OpenServerEngine(const QString& uri) {
  QByteArray u = uri.toUtf8();
  const std::string options = StartupOptions();
  const char* keys[] = {"dbname", "client_encoding", "options", nullptr};
  const char* values[] = {u.constData(), "UTF8", options.c_str(), nullptr};
  PGconn* conn = PQconnectdbParams(keys, values, 1);
  if (!conn || PQstatus(conn) != CONNECTION_OK) {
    const QString why = conn ? QString::fromUtf8(PQerrorMessage(conn)) : QStringLiteral("out of memory");
    if (conn) PQfinish(conn);
    ConnectFailure(uri, why);
  }
  // the server's notices (an object that already exists, ...) are not the program's output
  PQsetNoticeProcessor(conn, [](void*, const char*) {}, nullptr);
  try {
    return std::make_unique<PgEngine>(conn, uri);
  } catch (...) {
    // the engine did not take the connection over
    PQfinish(conn);
    throw;
  }
}

uint64_t ServerRequests(const Engine& engine) {
  if (typeid(engine) != typeid(PgEngine)) return 0;
  return static_cast<const PgEngine&>(engine).answers();
}

}  // namespace db::pg

namespace db {

// (the server engine is a final class: its type alone tells it, without a search of the hierarchy)
uint64_t OwnWriteCount(const Engine& engine) {
  if (typeid(engine) == typeid(pg::PgEngine)) return static_cast<const pg::PgEngine&>(engine).ownWriteCount();
  return OwnWriteCount(engine.handle());
}

ColumnOrigins LastOrigins(const Engine& engine) {
  if (typeid(engine) == typeid(pg::PgEngine)) return static_cast<const pg::PgEngine&>(engine).lastOrigins();
  return LastOrigins(engine.handle());
}

uint64_t OwnColumnWrite(const Engine& engine, const std::string& table, const std::string& column) {
  if (typeid(engine) == typeid(pg::PgEngine)) return static_cast<const pg::PgEngine&>(engine).ownColumnWrite(table, column);
  return OwnColumnWrite(engine.handle(), table, column);
}

uint64_t OwnLastWrite(const Engine& engine, const std::string& table) {
  if (typeid(engine) == typeid(pg::PgEngine)) return static_cast<const pg::PgEngine&>(engine).ownLastWrite(table);
  return OwnLastWrite(engine.handle(), table);
}

}  // namespace db
