-- The ERP's server packages of the sales schema, the replication switches and the accounting
-- inconsistencies on a PostgreSQL server (the same rules as the embedded database's). The master
-- database reached through the link MASTER is the schemas master$<schema>: its packages are the
-- schemas master$<schema>$<package>, and each body here serves both sides.

CREATE SCHEMA IF NOT EXISTS kolva_ven;
CREATE SCHEMA IF NOT EXISTS kolva$pkg_rpl;
CREATE SCHEMA IF NOT EXISTS master$kolva$pkg_rpl;
CREATE SCHEMA IF NOT EXISTS kolva_ven$pkg_devolucao_pedido;
CREATE SCHEMA IF NOT EXISTS kolva_ven$pkg_item_pedido_lote;
CREATE SCHEMA IF NOT EXISTS master$kolva_ven$pkg_item_pedido_lote;
CREATE SCHEMA IF NOT EXISTS master$kolva_mat;
CREATE SCHEMA IF NOT EXISTS kolva_ven$pkg_tabela_preco;
CREATE SCHEMA IF NOT EXISTS kolva_fis$pkg_inconsistencia_contabil;

-- Replication mode, here or at the master database: one row of KOLVA.MODO_REPLICACAO while it is
-- on (so a rollback undoes a switch).
CREATE OR REPLACE FUNCTION kolva.__modo_replicacao(p_esquema text, p_ligado boolean) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
  EXECUTE format('DELETE FROM %I.modo_replicacao', p_esquema);
  IF p_ligado THEN
    EXECUTE format('INSERT INTO %I.modo_replicacao (usuario, data) VALUES ($1, $2)', p_esquema) USING kolva_fin.__usuario(), kolva_fin.__agora();
  END IF;
END $$;

-- ---- Returns ----

CREATE OR REPLACE FUNCTION kolva_ven.__tipo_devolucao(p_tipo text) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE v_tipo text := coalesce(upper(trim(p_tipo)), '');
BEGIN
  IF v_tipo NOT IN ('D', 'R', 'B', 'Q', 'O') THEN
    PERFORM kolva.__recusa('Tipo de devolução inválido: "' || v_tipo || '".', 20102);
  END IF;
  RETURN v_tipo;
END $$;

-- A quantity as the users read it (decimal comma).
CREATE OR REPLACE FUNCTION kolva_ven.__quantidade(p_valor numeric) RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT replace(CAST(trim_scale(p_valor) AS text), '.', ',') $$;

CREATE OR REPLACE FUNCTION kolva_ven.__devolucao_registrada(p_id numeric) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM kolva_ven.devolucao_pedido WHERE id_devolucao_pedido = p_id) THEN
    PERFORM kolva.__recusa('Devolução ' || coalesce(kolva.__numero(p_id), '') || ' não registrada.', 20104);
  END IF;
END $$;

-- Registers a return of an order and gives its key.
CREATE OR REPLACE PROCEDURE kolva_ven$pkg_devolucao_pedido.inclui_devolucao(
  p_sequencial_pedido numeric, p_sequencial_nota_saida numeric, p_codigo_motivo_devolucao numeric, p_tipo_devolucao text,
  p_sequencial_pedido_abatimento numeric, OUT p_id_devolucao_pedido numeric)
LANGUAGE plpgsql AS $$
DECLARE v_tipo text;
BEGIN
  IF p_sequencial_pedido IS NULL OR NOT EXISTS (SELECT 1 FROM kolva_ven.pedido WHERE sequencial_pedido = p_sequencial_pedido) THEN
    PERFORM kolva.__recusa('Pedido ' || coalesce(kolva.__numero(p_sequencial_pedido), '') || ' não encontrado para o registro da devolução.',
                           20101);
  END IF;
  v_tipo := kolva_ven.__tipo_devolucao(p_tipo_devolucao);
  IF v_tipo = 'O' AND nullif(p_sequencial_pedido_abatimento, 0) IS NULL THEN
    PERFORM kolva.__recusa('Informe o pedido de venda que recebe o abatimento.', 20103);
  END IF;
  p_id_devolucao_pedido := nextval('kolva_ven.sq_devolucao_pedido');
  INSERT INTO kolva_ven.devolucao_pedido (id_devolucao_pedido, sequencial_pedido, sequencial_nota_saida, codigo_motivo_devolucao, tipo_devolucao,
                                          sequencial_pedido_abatimento, data_devolucao, usuario)
  VALUES (p_id_devolucao_pedido, p_sequencial_pedido, nullif(p_sequencial_nota_saida, 0), nullif(p_codigo_motivo_devolucao, 0), v_tipo,
          nullif(p_sequencial_pedido_abatimento, 0), kolva_fin.__agora(), kolva_fin.__usuario());
END $$;

-- One returned product of a registered return: the return item is recorded and the order's item of
-- that product takes the returned quantity and discount (added to those of earlier returns), the
-- reason and the type. What can still come back: what was shipped (in kilos for items sold by weight)
-- less what earlier returns took back; a weight break may return no units when it grants a discount.
-- The order's item is locked first, so two desks returning it never both take the same balance.
CREATE OR REPLACE PROCEDURE kolva_ven$pkg_devolucao_pedido.atualiza_pedido(
  p_id_devolucao_pedido numeric, p_sequencial_pedido numeric, p_codigo_motivo_devolucao numeric, p_sequencial_produto numeric,
  p_tipo_devolucao text, p_desconto numeric, p_quantidade_devolvida numeric, p_sequencial_pedido_abatimento numeric)
LANGUAGE plpgsql AS $$
DECLARE
  v_tipo text;
  v_desconto numeric := coalesce(p_desconto, 0);
  v_quantidade numeric := coalesce(p_quantidade_devolvida, 0);
  v_item numeric;
  v_expedido numeric;
  v_devolvido numeric;
  v_devolvivel numeric;
BEGIN
  PERFORM kolva_ven.__devolucao_registrada(p_id_devolucao_pedido);
  v_tipo := kolva_ven.__tipo_devolucao(p_tipo_devolucao);
  IF v_quantidade < 0 OR v_desconto < 0 THEN
    PERFORM kolva.__recusa('Quantidade devolvida e desconto não podem ser negativos.', 20105);
  END IF;
  SELECT min(sequencial_item_pedido) INTO v_item FROM kolva_ven.item_pedido
   WHERE sequencial_pedido = p_sequencial_pedido AND sequencial_produto = p_sequencial_produto;
  IF v_item IS NULL THEN
    PERFORM kolva.__recusa('O produto ' || coalesce(kolva.__numero(p_sequencial_produto), '') || ' não pertence ao pedido '
                           || coalesce(kolva.__numero(p_sequencial_pedido), '') || '.', 20106);
  END IF;
  SELECT CASE WHEN tipo_unidade_medida = 'P' THEN coalesce(quantidade_peso, 0) ELSE coalesce(quantidade_expedido, 0) END,
         coalesce(quantidade_devolvida, 0)
    INTO v_expedido, v_devolvido FROM kolva_ven.item_pedido WHERE sequencial_item_pedido = v_item FOR UPDATE;
  v_devolvivel := greatest(0, v_expedido - v_devolvido);
  IF v_quantidade = 0 AND NOT (v_tipo = 'Q' AND v_desconto > 0) THEN
    PERFORM kolva.__recusa('A quantidade devolvida do produto ' || kolva.__numero(p_sequencial_produto)
                           || ' é zero: informe a quantidade que voltou ou tire o item da devolução.', 20108);
  END IF;
  IF v_quantidade > v_devolvivel THEN
    PERFORM kolva.__recusa('A quantidade devolvida do produto ' || kolva.__numero(p_sequencial_produto) || ' (' || kolva_ven.__quantidade(v_quantidade)
                           || ') passa do que ainda pode voltar (' || kolva_ven.__quantidade(v_devolvivel) || ': expedido '
                           || kolva_ven.__quantidade(v_expedido) || ' menos ' || kolva_ven.__quantidade(v_devolvido) || ' já devolvido).', 20109);
  END IF;
  INSERT INTO kolva_ven.devolucao_pedido_item (id_devolucao_pedido_item, id_devolucao_pedido, sequencial_pedido, sequencial_item_pedido,
                                               sequencial_produto, codigo_motivo_devolucao, tipo_devolucao, desconto, quantidade_devolvida,
                                               sequencial_pedido_abatimento)
  VALUES (nextval('kolva_ven.sq_devolucao_pedido_item'), p_id_devolucao_pedido, p_sequencial_pedido, v_item, p_sequencial_produto,
          nullif(p_codigo_motivo_devolucao, 0), v_tipo, v_desconto, v_quantidade, nullif(p_sequencial_pedido_abatimento, 0));
  UPDATE kolva_ven.item_pedido
     SET quantidade_devolvida = coalesce(quantidade_devolvida, 0) + v_quantidade, desconto = coalesce(desconto, 0) + v_desconto,
         codigo_motivo_devolucao = nullif(p_codigo_motivo_devolucao, 0), tipo_devolucao = v_tipo
   WHERE sequencial_item_pedido = v_item;
END $$;

-- A collection instruction given for a return. A return of instructions only is not registered (its
-- key is 0): its instructions have no return to be related to.
CREATE OR REPLACE PROCEDURE kolva_ven$pkg_devolucao_pedido.relaciona_instrucao(p_id_devolucao_pedido numeric,
                                                                             p_sequencial_instrucao_receber numeric)
LANGUAGE plpgsql AS $$
BEGIN
  IF nullif(p_id_devolucao_pedido, 0) IS NULL THEN RETURN; END IF;
  PERFORM kolva_ven.__devolucao_registrada(p_id_devolucao_pedido);
  IF p_sequencial_instrucao_receber IS NULL THEN PERFORM kolva.__recusa('Instrução de cobrança não informada.', 20107); END IF;
  INSERT INTO kolva_ven.devolucao_pedido_instrucao (id_devolucao_pedido_instrucao, id_devolucao_pedido, sequencial_instrucao_receber)
  VALUES (nextval('kolva_ven.sq_devolucao_pedido_instrucao'), p_id_devolucao_pedido, p_sequencial_instrucao_receber);
END $$;

-- ---- Packed boxes, here and at the master database ----

-- The shipped quantity, weight and quantity to invoice of an item follow its packed boxes.
CREATE OR REPLACE FUNCTION kolva_ven.__atualiza_item_pedido(p_esquema text, p_item numeric) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
  IF p_item IS NULL THEN RETURN; END IF;
  EXECUTE format('UPDATE %1$I.item_pedido i SET
                    quantidade_expedido = (SELECT coalesce(sum(coalesce(l.quantidade, 1)), 0) FROM %1$I.item_pedido_lote l
                                            WHERE l.sequencial_item_pedido = i.sequencial_item_pedido),
                    quantidade_peso = (SELECT coalesce(sum(l.peso), 0) FROM %1$I.item_pedido_lote l
                                        WHERE l.sequencial_item_pedido = i.sequencial_item_pedido),
                    quantidade_faturar = (SELECT coalesce(sum(coalesce(l.quantidade, 1)), 0) FROM %1$I.item_pedido_lote l
                                           WHERE l.sequencial_item_pedido = i.sequencial_item_pedido)
                  WHERE i.sequencial_item_pedido = $1', p_esquema) USING p_item;
END $$;

-- The reception checks of a moved box follow it to its new order. The master database keeps no
-- reception checks: there the box only has to exist.
CREATE OR REPLACE FUNCTION kolva_ven.__atualiza_consist_item_recepcao(p_esquema text, p_caixa numeric) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
  v_numero numeric;
  v_pedido numeric;
BEGIN
  EXECUTE format('SELECT l.numero_caixa, i.sequencial_pedido FROM %1$I.item_pedido_lote l, %1$I.item_pedido i
                   WHERE l.id_item_pedido_lote = $1 AND i.sequencial_item_pedido = l.sequencial_item_pedido', p_esquema)
    INTO v_numero, v_pedido USING p_caixa;
  IF v_pedido IS NULL THEN PERFORM kolva.__recusa('Caixa ' || coalesce(kolva.__numero(p_caixa), '') || ' não encontrada.', 20110); END IF;
  IF p_esquema <> 'kolva_ven' THEN RETURN; END IF;
  UPDATE kolva_ven.consistencia_item_recepcao SET sequencial_pedido = v_pedido, id_item_pedido_lote = p_caixa WHERE numero_caixa = v_numero;
END $$;

-- 1 when the product of the material is a kit shipped as one box (components of its own, not
-- shipped as its composition).
CREATE OR REPLACE FUNCTION kolva_ven.__composicao_virtual(p_esquema text, p_material numeric) RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
DECLARE v boolean;
BEGIN
  IF p_material IS NULL THEN RETURN 0; END IF;
  EXECUTE format('SELECT EXISTS (SELECT 1 FROM %1$I.produto p, %1$I.composicao c WHERE p.codigo_material = $1
                    AND coalesce(p.romaneio_composicao, 0) = 0 AND c.sequencial_produto = p.sequencial_produto)', p_esquema)
    INTO v USING p_material;
  RETURN CASE WHEN v THEN 1 ELSE 0 END;
END $$;

-- The members of both sides: here and at the master database ("master$" before the schema), each
-- calling its body with the side's schema.
DO $$
DECLARE
  m record;
  lado text;
BEGIN
  FOR m IN SELECT * FROM (VALUES
      ('PROCEDURE', 'kolva', 'pkg_rpl', 'enable_replication_mode', '', 'kolva.__modo_replicacao(%L, true)', 'kolva'),
      ('PROCEDURE', 'kolva', 'pkg_rpl', 'disable_replication_mode', '', 'kolva.__modo_replicacao(%L, false)', 'kolva'),
      ('PROCEDURE', 'kolva_ven', 'pkg_item_pedido_lote', 'atualiza_item_pedido', 'p_sequencial_item_pedido numeric',
       'kolva_ven.__atualiza_item_pedido(%L, p_sequencial_item_pedido)', 'kolva_ven'),
      ('PROCEDURE', 'kolva_ven', 'pkg_item_pedido_lote', 'atualiza_consist_item_recepcao', 'p_id_item_pedido_lote numeric',
       'kolva_ven.__atualiza_consist_item_recepcao(%L, p_id_item_pedido_lote)', 'kolva_ven'),
      ('FUNCTION', 'kolva_mat', '', 'composicao_virtual', 'p_codigo_material numeric',
       'kolva_ven.__composicao_virtual(%L, p_codigo_material)', 'kolva_ven')) AS x(tipo, esquema, pacote, nome, parametros, corpo, tabelas)
  LOOP
    FOREACH lado IN ARRAY ARRAY['', 'master$'] LOOP
      EXECUTE format('CREATE OR REPLACE %s %I.%I(%s) %s LANGUAGE sql AS %L', m.tipo,
                     lado || m.esquema || CASE WHEN m.pacote = '' THEN '' ELSE '$' || m.pacote END, m.nome, m.parametros,
                     CASE WHEN m.tipo = 'FUNCTION' THEN 'RETURNS numeric STABLE' ELSE '' END,
                     'SELECT ' || format(m.corpo, lado || m.tabelas));
    END LOOP;
  END LOOP;
END $$;
-- A function of a schema at the master database, KOLVA_MAT.F@MASTER, is also reached as a package
-- KOLVA_MAT of the link's user KOLVA.
CREATE SCHEMA IF NOT EXISTS master$kolva$kolva_mat;
CREATE OR REPLACE FUNCTION master$kolva$kolva_mat.composicao_virtual(p_codigo_material numeric) RETURNS numeric
LANGUAGE sql STABLE AS $$ SELECT master$kolva_mat.composicao_virtual(p_codigo_material) $$;

-- ---- Price tables ----

-- The prices of a product in a price table, with the bounds of the table's base table: one row, or
-- none when the product is not in the table.
CREATE OR REPLACE FUNCTION kolva_ven$pkg_tabela_preco.ppl_tabela_preco(
  p_seq_tabela_preco numeric, p_seq_produto numeric, p_codigo_empresa numeric, p_codigo_cliente numeric, p_seq_condicao_pagamento numeric,
  p_data timestamp, p_sequencial_linha numeric, p_sequencial_regiao_venda numeric, p_codigo_representante numeric,
  p_seq_especie_cobranca numeric, p_id_secao_comercial numeric, p_peso numeric)
RETURNS TABLE (sequencial_tabela_preco numeric(10), sequencial_produto numeric(10), preco numeric(15, 4), preco_minimo numeric(15, 4),
               tabela_preco_base numeric(10), sequencial_produto_base numeric(10), numero_tabela_base numeric(10), preco_base numeric(15, 4),
               preco_liberado numeric(15, 4), preco_promocao numeric(15, 4), peso_minimo_negociado numeric(15, 4))
LANGUAGE sql STABLE AS $$
  SELECT i.sequencial_tabela_preco, i.sequencial_produto, coalesce(i.preco, 0), coalesce(i.preco_minimo, 0),
         coalesce(nullif(t.tabela_preco_base, 0), 0), b.sequencial_produto, bt.numero_tabela,
         CASE WHEN b.sequencial_produto IS NULL THEN 0 ELSE coalesce(b.preco_minimo, 0) END,
         coalesce(i.preco_liberado, 0), coalesce(i.preco_promocao, 0), coalesce(i.peso_minimo_negociado, 0)
    FROM kolva_ven.item_preco i
    LEFT JOIN kolva_ven.tabela_preco t ON t.sequencial_tabela_preco = i.sequencial_tabela_preco
    LEFT JOIN kolva_ven.tabela_preco bt ON bt.sequencial_tabela_preco = nullif(t.tabela_preco_base, 0)
    LEFT JOIN kolva_ven.item_preco b ON b.sequencial_tabela_preco = nullif(t.tabela_preco_base, 0) AND b.sequencial_produto = i.sequencial_produto
   WHERE i.sequencial_tabela_preco = p_seq_tabela_preco AND i.sequencial_produto = p_seq_produto
$$;

-- The table value of a product (its price in the table; null when the product is not in it).
CREATE OR REPLACE FUNCTION kolva_ven$pkg_tabela_preco.valor_unitario_tabela(
  p_seq_tabela_preco numeric, p_seq_produto numeric, p_sequencial_linha numeric, p_seq_condicao_pagamento numeric, p_codigo_cliente numeric,
  p_sequencial_regiao_venda numeric) RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT preco FROM kolva_ven.item_preco WHERE sequencial_tabela_preco = p_seq_tabela_preco AND sequencial_produto = p_seq_produto
$$;

-- The invoices of an order, their numbers joined with ", " (null without invoices).
CREATE OR REPLACE FUNCTION kolva_ven.notas_pedido(p_sequencial_pedido numeric) RETURNS text
LANGUAGE sql STABLE AS $$
  SELECT string_agg(kolva.__numero(nota_saida), ', ' ORDER BY nota_saida) FROM kolva_mat.nota_saida
   WHERE sequencial_pedido = p_sequencial_pedido AND nota_saida IS NOT NULL
$$;

-- ---- Accounting inconsistencies ----

-- The inconsistencies found while a document is posted wait in the session (a temporary table of
-- the connection) until GRAVA_INCONSISTENCIA writes them to KOLVA_FIS.INCONSISTENCIA_CONTABILIZACAO or
-- ZERA_INCONSISTENCIA drops them.
CREATE OR REPLACE FUNCTION kolva_fis.__inconsistencias_pendentes() RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
  CREATE TEMPORARY TABLE IF NOT EXISTS kolva_inconsistencia_pendente (
    ordem bigserial, codigo_empresa numeric, data timestamp, chave text, especie text, documento text, descricao_erro text);
END $$;
CREATE OR REPLACE PROCEDURE kolva_fis$pkg_inconsistencia_contabil.adiciona_inconsistencia(
  p_empresa numeric, p_data timestamp, p_chave text, p_especie text, p_documento text, p_descricao text)
LANGUAGE plpgsql AS $$
BEGIN
  PERFORM kolva_fis.__inconsistencias_pendentes();
  INSERT INTO pg_temp.kolva_inconsistencia_pendente (codigo_empresa, data, chave, especie, documento, descricao_erro)
  VALUES (p_empresa, p_data, p_chave, p_especie, p_documento, p_descricao);
END $$;
CREATE OR REPLACE PROCEDURE kolva_fis$pkg_inconsistencia_contabil.grava_inconsistencia()
LANGUAGE plpgsql AS $$
BEGIN
  PERFORM kolva_fis.__inconsistencias_pendentes();
  INSERT INTO kolva_fis.inconsistencia_contabilizacao (codigo_empresa, data, chave, especie, documento, descricao_erro)
  SELECT codigo_empresa, data, chave, especie, documento, descricao_erro FROM pg_temp.kolva_inconsistencia_pendente ORDER BY ordem;
  DELETE FROM pg_temp.kolva_inconsistencia_pendente;
END $$;
CREATE OR REPLACE PROCEDURE kolva_fis$pkg_inconsistencia_contabil.zera_inconsistencia()
LANGUAGE plpgsql AS $$
BEGIN
  PERFORM kolva_fis.__inconsistencias_pendentes();
  DELETE FROM pg_temp.kolva_inconsistencia_pendente;
END $$;
