-- Run once: it renames the session table and adds a column to it.
-- Session parameter rows: the host writes them in its session and hands the session over. On a
-- server the library opens a connection of its own with the host's URI, whose application name
-- names the host's desk and process: each desk sees and removes only the rows written under its own
-- name, so two desks starting at once never take each other's company or language.
ALTER TABLE kolva.kolva_session RENAME TO kolva_session_desks;
ALTER TABLE kolva.kolva_session_desks ADD COLUMN sessao text NOT NULL DEFAULT current_setting('application_name');
CREATE INDEX ix_kolva_session_desks ON kolva.kolva_session_desks (sessao);
CREATE VIEW kolva.kolva_session AS
  SELECT name, c_value, n_value FROM kolva.kolva_session_desks WHERE sessao = current_setting('application_name');
