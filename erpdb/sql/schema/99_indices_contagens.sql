-- Indexes on the title columns that a list counts by for every row it shows, added to a database
-- built before them as well: the problems of a title's last slip attempt (without it each row of the
-- titles receivable list read the whole table, twice).
CREATE INDEX KOLVA_FIN.IX_TITULO_RECEB_INCONS_TITULO ON KOLVA_FIN.TITULO_RECEB_INCONSISTENCIA (SEQUENCIAL_TITULO_RECEBER);
