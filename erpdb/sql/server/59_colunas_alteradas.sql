-- The tables that this database's own code (the triggers and packages above) updates tell which
-- columns that code changed: a window's save is checked against another desk's changes, and what the
-- desk's own server code changed in a row is no other desk's change, column by column. Code that
-- updates a table of its own must have the table here: without it nothing that code changes is taken
-- for the desk's own change.
SELECT kolva_ora.watch_changes(t) FROM (VALUES
  ('kolva_fin.titulo_pagar'), ('kolva_fin.custo_titulo_pagar'), ('kolva_fin.titulo_receber'), ('kolva_fin.banco'),
  ('kolva_fin.conta_corrente'), ('kolva_fin.serasa_pefin_item'), ('kolva_ven.item_pedido'), ('master$kolva_ven.item_pedido'),
  ('kolva_ven.consistencia_item_recepcao')) v(name), LATERAL (SELECT to_regclass(v.name) AS t) r
 WHERE r.t IS NOT NULL;
