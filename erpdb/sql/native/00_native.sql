-- Native SQLite scripts of the ERP database: what the server does below the library's SQL.
SELECT 1;
