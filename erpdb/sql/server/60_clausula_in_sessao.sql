-- Run once: it renames the key list's table and adds a column to it.
-- The temporary key list is each session's own: the windows and packages put the keys of a
-- selection under a number and read them back with "IN (SELECT numero FROM kolva.clausula_in
-- WHERE chave = N)". Each connection of the library takes a random id of its own when it connects
-- (the setting kolva.sessao); its rows are written under that id, and it sees and removes only those,
-- so two desks using one number never read or clear each other's keys, and a later session never
-- sees an earlier one's.
ALTER TABLE kolva.clausula_in RENAME TO clausula_in_sessoes;
ALTER TABLE kolva.clausula_in_sessoes ADD COLUMN sessao text NOT NULL DEFAULT coalesce(current_setting('kolva.sessao', true), '');
CREATE INDEX ix_clausula_in_sessoes ON kolva.clausula_in_sessoes (sessao, chave, numero);
CREATE VIEW kolva.clausula_in AS
  SELECT chave, numero, data, caracter FROM kolva.clausula_in_sessoes
   WHERE sessao = coalesce(current_setting('kolva.sessao', true), '');
